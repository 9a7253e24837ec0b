// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "check/entry_address.h"

#include "runtime/display_text.h"

#include <QUrl>

namespace pelmik
{

namespace
{

char upperHex(char c)
{
    return c >= 'a' && c <= 'f' ? char(c - 'a' + 'A') : c;
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The host in ACE form, lower case, without a leading "www.".
QByteArray comparedHost(const QUrl &url)
{
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1().toLower();
    if (host.startsWith("www."))
        host.remove(0, 4);
    return host;
}

// The path and query as QUrl encodes them, the hex digits of every escape in
// capitals (QUrl keeps "%d0" as it came), and a trailing "/" of the path
// dropped. Empty for the bare host.
QByteArray comparedPathAndQuery(const QUrl &url)
{
    QByteArray text = url.path(QUrl::FullyEncoded).toLatin1();
    if (text.endsWith('/'))
        text.chop(1);
    const QString query = url.query(QUrl::FullyEncoded);
    if (!query.isEmpty())
        text += '?' + query.toLatin1();
    for (qsizetype i = 0; i + 2 < text.size(); ++i)
        if (text[i] == '%' && isHex(text[i + 1]) && isHex(text[i + 2])) {
            text[i + 1] = upperHex(text[i + 1]);
            text[i + 2] = upperHex(text[i + 2]);
        }
    return text;
}

} // namespace

EntryAddress::EntryAddress(QByteArrayView entry)
{
    QString text = displayText(entry).trimmed();
    // The loader keeps an "https://" line as it is, and leaves a scheme in
    // capitals: the address is what follows it.
    for (const QLatin1StringView scheme :
         {QLatin1StringView("https://"), QLatin1StringView("http://")})
        if (text.startsWith(scheme, Qt::CaseInsensitive)) {
            text.remove(0, scheme.size());
            break;
        }
    const QUrl url(QStringLiteral("http://") + text, QUrl::TolerantMode);
    if (!url.isValid())
        return;
    m_host = comparedHost(url);
    m_pathAndQuery = comparedPathAndQuery(url);
}

bool EntryAddress::matches(const QUrl &link) const
{
    if (m_host.isEmpty() || comparedHost(link) != m_host)
        return false;
    return m_pathAndQuery.isEmpty() || comparedPathAndQuery(link) == m_pathAndQuery;
}

} // namespace pelmik
