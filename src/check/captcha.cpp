// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "check/captcha.h"

#include <QRegularExpression>

namespace pelmik
{

CaptchaRequired::CaptchaRequired(QByteArray address)
    : Exception(QStringLiteral("Поиск просит капчу")), m_address(std::move(address))
{
}

bool isCaptchaAddress(const QUrl &address)
{
    return address.path(QUrl::FullyDecoded).contains(QLatin1String("captcha"), Qt::CaseInsensitive);
}

// A regular expression rather than an HTML parser: the page is only looked
// at for one form's action, and a page of megabytes must not cost a DOM.
bool isCaptchaPage(QByteArrayView html)
{
    static const QRegularExpression form(
        QStringLiteral(R"(<form\b[^>]*\baction\s*=\s*["']?[^"'\s>]*checkcaptcha)"),
        QRegularExpression::CaseInsensitiveOption);
    const QByteArrayView needle("checkcaptcha");
    // Cheap first look: most pages never mention it.
    QByteArray lower;
    if (html.size() > 0) {
        lower = html.toByteArray().toLower();
        if (!lower.contains(needle))
            return false;
    }
    return form.match(QString::fromLatin1(lower)).hasMatch();
}

bool isResultsPath(QByteArrayView path)
{
    return path == "/yandsearch" || path == "/search" || path.startsWith("/search/");
}

} // namespace pelmik
