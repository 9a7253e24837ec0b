// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "check/search_verdict.h"

#include "check/captcha.h"
#include "check/entry_address.h"
#include "check/results_page.h"

#include <QUrl>

namespace pelmik
{

namespace
{

// A title longer than this is cut in the error box.
constexpr qsizetype ShownTitleCharacters = 80;

} // namespace

PageVerdict judgePage(QByteArrayView page, const QByteArray &pageAddress, QByteArrayView entry)
{
    if (isCaptchaPage(page))
        return {Verdict::Captcha, {}};
    // Pages of the old layout keep the verdict they always had.
    if (page.indexOf(QByteArrayView(Marker)) >= 0)
        return {Verdict::InIndex, {}};

    const ResultsPage results = readResultsPage(page);
    const QUrl base = QUrl::fromEncoded(pageAddress, QUrl::TolerantMode);
    const EntryAddress address(entry);
    bool anyResult = false;
    for (const QByteArray &href : results.organicLinks) {
        const QUrl link = base.resolved(QUrl(QString::fromUtf8(href), QUrl::TolerantMode));
        if (!link.isValid() || link.host().isEmpty())
            continue;
        // An advert for the entry's own site says nothing of the index.
        if (link.host(QUrl::FullyEncoded)
                .compare(QLatin1StringView(AdvertCounterHost), Qt::CaseInsensitive) == 0)
            continue;
        if (address.matches(link))
            return {Verdict::InIndex, results.title};
        anyResult = true;
    }
    if (anyResult || results.nothingFound)
        return {Verdict::NotInIndex, results.title};
    return {Verdict::CannotTell, results.title};
}

QString unrecognisedAnswerMessage(QByteArrayView page, const QByteArray &title)
{
    QString shown = QString::fromUtf8(title);
    if (page.trimmed().isEmpty())
        shown = QStringLiteral("пустой ответ");
    else if (shown.isEmpty())
        shown = QStringLiteral("страница без заголовка");
    else if (shown.size() > ShownTitleCharacters)
        shown = shown.left(ShownTitleCharacters) + QChar(0x2026);
    return QStringLiteral("Ответ поиска не распознан: ") + shown;
}

} // namespace pelmik
