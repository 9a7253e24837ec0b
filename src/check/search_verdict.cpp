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

// The host of an absolute or protocol-relative address, in small letters,
// read off its bytes; empty when it takes more than that to know it (no
// host, a name beyond ASCII or with escapes, a user name). A results page
// has hundreds of results on other hosts, and parsing each as a QUrl cost
// as much as reading the page.
QByteArray plainHost(QByteArrayView href)
{
    qsizetype at = 0;
    if (href.startsWith("//")) {
        at = 2;
    } else {
        const qsizetype colon = href.indexOf(':');
        if (colon <= 0 || !href.sliced(colon).startsWith("://"))
            return {};
        const QByteArrayView scheme = href.first(colon);
        if (scheme.compare("http", Qt::CaseInsensitive) != 0 &&
            scheme.compare("https", Qt::CaseInsensitive) != 0)
            return {};
        at = colon + 3;
    }
    QByteArray host;
    for (; at < href.size(); ++at) {
        const char c = href[at];
        if (c == '/' || c == '?' || c == '#' || c == ':')
            break;
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_')
            host += c;
        else if (c >= 'A' && c <= 'Z')
            host += char(c - 'A' + 'a');
        else
            return {};
    }
    return host;
}

bool isWwwOf(QByteArrayView host, QByteArrayView bare)
{
    return host.size() == bare.size() + 4 && host.startsWith("www.") && host.endsWith(bare);
}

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
        const QByteArray host = plainHost(href);
        if (!host.isEmpty() && host != address.host() && !isWwwOf(host, address.host())) {
            anyResult = anyResult || host != AdvertCounterHost;
            continue;
        }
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
