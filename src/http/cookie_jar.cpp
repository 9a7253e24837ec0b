// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "http/cookie_jar.h"

#include <QHostAddress>
#include <QNetworkCookieJar>
#include <QUrl>
#include <algorithm>

namespace pelmik
{

namespace
{

// Qt's jar knows which domains are public suffixes ("co.uk"); only its check
// is borrowed, the storage is ours.
class DomainCheck : public QNetworkCookieJar
{
public:
    bool accepts(const QNetworkCookie &cookie, const QByteArray &host) const
    {
        return validateCookie(cookie,
                              QUrl(QStringLiteral("http://%1/").arg(QString::fromLatin1(host))));
    }
};

bool hasControlBytes(const QByteArray &bytes)
{
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char c) { return uchar(c) < 0x20 || uchar(c) == 0x7f; });
}

bool isAddress(const QByteArray &host)
{
    return !QHostAddress(QString::fromLatin1(host)).isNull();
}

bool domainMatches(const QByteArray &host, const QByteArray &domain)
{
    return host == domain || (host.size() > domain.size() && host.endsWith(domain) &&
                              host[host.size() - domain.size() - 1] == '.');
}

bool pathMatches(const QByteArray &requestPath, const QByteArray &cookiePath)
{
    if (requestPath == cookiePath)
        return true;
    return requestPath.startsWith(cookiePath) &&
           (cookiePath.endsWith('/') || requestPath[cookiePath.size()] == '/');
}

QByteArray defaultPath(const QByteArray &requestPath)
{
    const qsizetype slash = requestPath.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : requestPath.left(slash);
}

// Max-Age beats Expires wherever the two stand in the header; Qt takes the
// last one written.
bool maxAge(const QByteArray &headerValue, qint64 *seconds)
{
    bool found = false;
    const QList<QByteArray> parts = headerValue.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray attr = parts[i].trimmed();
        const qsizetype eq = attr.indexOf('=');
        if (eq < 0 || attr.left(eq).trimmed().toLower() != "max-age")
            continue;
        const QByteArray v = attr.mid(eq + 1).trimmed();
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        if (ok && !v.startsWith('+')) {
            *seconds = n;
            found = true;
        }
    }
    return found;
}

// Splits at every sep outside double quotation marks; a backslash inside
// quotes escapes the next byte.
QList<QByteArray> splitOutsideQuotes(const QByteArray &text, char sep)
{
    QList<QByteArray> parts;
    qsizetype from = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted && c == '\\')
            ++i;
        else if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == sep) {
            parts.append(text.mid(from, i - from));
            from = i + 1;
        }
    }
    parts.append(text.mid(from));
    return parts;
}

// The quoted-string's content with its escapes undone; anything else as it is.
QByteArray unquote(const QByteArray &value)
{
    if (value.size() < 2 || !value.startsWith('"') || !value.endsWith('"'))
        return value;
    QByteArray out;
    for (qsizetype i = 1; i + 1 < value.size(); ++i) {
        if (value[i] == '\\' && i + 2 < value.size())
            ++i;
        out += value[i];
    }
    return out;
}

// One cookie of a "Set-Cookie2" value written as a "Set-Cookie" value: the
// attribute values unquoted, those that would not survive unquoted (holding
// ";" or ",", as a Comment may) left out. The cookie's own value is kept as
// sent, quotes included: that is what goes back to the server.
QByteArray asSetCookie(const QByteArray &cookie2)
{
    const QList<QByteArray> parts = splitOutsideQuotes(cookie2, ';');
    QByteArray out = parts.first().trimmed();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray attr = parts[i].trimmed();
        const qsizetype eq = attr.indexOf('=');
        if (eq < 0) {
            out += "; " + attr;
            continue;
        }
        const QByteArray value = unquote(attr.mid(eq + 1).trimmed());
        if (value.contains(';') || value.contains(','))
            continue;
        out += "; " + attr.left(eq).trimmed() + '=' + value;
    }
    return out;
}

// A name and value this jar keeps at all.
bool keepsNameAndValue(const QNetworkCookie &cookie)
{
    return !cookie.name().isEmpty() && !hasControlBytes(cookie.name()) &&
           !hasControlBytes(cookie.value()) &&
           cookie.name().size() + cookie.value().size() <= CookieJar::MaxCookieBytes;
}

// Whether host may set a cookie for domain (lower case, no leading dot): the
// host itself, or a parent domain of it that is not a public suffix. An
// address has no parent domains, and a domain without an inner dot is a
// whole top-level domain.
bool maySetFor(const QByteArray &domain, const QByteArray &host, const QNetworkCookie &cookie)
{
    if (domain.isEmpty() || domain.startsWith('.') || domain.endsWith('.') ||
        !domainMatches(host, domain))
        return false;
    if (domain == host)
        return true;
    if (isAddress(host) || !domain.contains('.'))
        return false;
    QNetworkCookie dotted = cookie;
    dotted.setDomain(QString::fromUtf8('.' + domain));
    return DomainCheck().accepts(dotted, host);
}

} // namespace

CookieJar::CookieJar() : m_now([] { return QDateTime::currentDateTimeUtc(); }) {}

void CookieJar::store(const QByteArray &headerValue, const QByteArray &hostIn,
                      const QByteArray &path, bool encrypted)
{
    const QByteArray host = hostIn.toLower();
    const QList<QNetworkCookie> cookies = QNetworkCookie::parseCookies(headerValue);
    for (QNetworkCookie cookie : cookies) {
        if (!keepsNameAndValue(cookie))
            continue;
        // Whoever can change plain HTTP on the way could otherwise plant or
        // overwrite what the server keeps for its encrypted pages.
        if (cookie.isSecure() && !encrypted)
            continue;

        Entry e;
        const QByteArray domainAttr = cookie.domain().toUtf8().toLower();
        if (domainAttr.isEmpty()) {
            e.domain = host;
            e.hostOnly = true;
        } else {
            e.domain = domainAttr.startsWith('.') ? domainAttr.mid(1) : domainAttr;
            e.hostOnly = false;
            if (!maySetFor(e.domain, host, cookie))
                continue;
        }
        e.path = cookie.path().toUtf8();
        if (!e.path.startsWith('/'))
            e.path = defaultPath(path);
        // Nor may it shadow one. The name and domain alone decide, paths
        // aside: here a cookie replaces its namesake whatever the path.
        if (!encrypted && std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const Entry &old) {
                return old.cookie.isSecure() && old.cookie.name() == cookie.name() &&
                       (domainMatches(old.domain, e.domain) || domainMatches(e.domain, old.domain));
            }))
            continue;

        qint64 seconds = 0;
        if (cookies.size() == 1 && maxAge(headerValue, &seconds))
            cookie.setExpirationDate(seconds <= 0 ? QDateTime::fromSecsSinceEpoch(0, Qt::UTC)
                                                  : m_now().addSecs(seconds));
        keep(std::move(e), cookie);
    }
}

bool CookieJar::keep(Entry e, const QNetworkCookie &cookie)
{
    e.cookie = cookie;
    e.order = m_nextOrder++;
    m_entries.removeIf([&](const Entry &old) {
        return old.domain == e.domain && old.cookie.name() == cookie.name();
    });
    const QDateTime expiry = cookie.expirationDate();
    if (expiry.isValid() && expiry <= m_now())
        return false;
    const QByteArray domain = e.domain;
    m_entries.append(std::move(e));
    enforceLimits(domain);
    return true;
}

void CookieJar::store2(const QByteArray &headerValue, const QByteArray &host,
                       const QByteArray &path, bool encrypted)
{
    for (const QByteArray &cookie : splitOutsideQuotes(headerValue, ','))
        if (!cookie.trimmed().isEmpty())
            store(asSetCookie(cookie), host, path, encrypted);
}

void CookieJar::dropExpired()
{
    const QDateTime now = m_now();
    m_entries.removeIf([&](const Entry &e) {
        const QDateTime expiry = e.cookie.expirationDate();
        return expiry.isValid() && expiry <= now;
    });
}

void CookieJar::enforceLimits(const QByteArray &domain)
{
    dropExpired();
    // Entries are kept in the order they were set: the oldest go first.
    qsizetype inDomain = std::count_if(m_entries.cbegin(), m_entries.cend(),
                                       [&](const Entry &e) { return e.domain == domain; });
    for (qsizetype i = 0; inDomain > MaxCookiesPerDomain && i < m_entries.size();) {
        if (m_entries[i].domain == domain) {
            m_entries.removeAt(i);
            --inDomain;
        } else {
            ++i;
        }
    }
    while (m_entries.size() > MaxCookies)
        m_entries.removeFirst();
}

QByteArray CookieJar::cookieHeader(const QByteArray &hostIn, const QByteArray &path, bool encrypted)
{
    dropExpired();
    const QByteArray host = hostIn.toLower();
    QList<const Entry *> matching;
    for (const Entry &e : m_entries) {
        if (e.cookie.isSecure() && !encrypted)
            continue;
        if (e.hostOnly ? host != e.domain : !domainMatches(host, e.domain))
            continue;
        if (!pathMatches(path, e.path))
            continue;
        matching.append(&e);
    }
    std::stable_sort(matching.begin(), matching.end(), [](const Entry *a, const Entry *b) {
        if (a->path.size() != b->path.size())
            return a->path.size() > b->path.size();
        return a->order < b->order;
    });
    QByteArray header;
    for (const Entry *e : matching) {
        if (!header.isEmpty())
            header += "; ";
        header += e->cookie.name() + '=' + e->cookie.value();
    }
    return header;
}

// The domain rules of store(); a cookie handed over whole says host-only or
// domain by its leading dot rather than by a Domain attribute being there.
bool CookieJar::insert(const QNetworkCookie &cookie, const QByteArray &hostIn)
{
    const QByteArray host = hostIn.toLower();
    if (host.isEmpty() || !keepsNameAndValue(cookie))
        return false;

    Entry e;
    const QByteArray domain = cookie.domain().toUtf8().toLower();
    e.hostOnly = !domain.startsWith('.');
    e.domain = e.hostOnly ? domain : domain.mid(1);
    if (e.domain.isEmpty() && e.hostOnly)
        e.domain = host;
    if (hasControlBytes(e.domain) || (e.hostOnly && e.domain != host) ||
        !maySetFor(e.domain, host, cookie))
        return false;
    e.path = cookie.path().toUtf8();
    if (!e.path.startsWith('/'))
        e.path = "/";
    return keep(std::move(e), cookie);
}

} // namespace pelmik
