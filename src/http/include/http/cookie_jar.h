// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The cookies the search service sets, kept in memory for the program's run
// and returned on later fetches. Keyed by domain and name: a newer cookie of
// the same name and domain replaces the older one. Bounded in size and count,
// so a hostile server cannot grow it without limit.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QNetworkCookie>
#include <functional>

namespace pelmik
{

class CookieJar
{
public:
    static constexpr int MaxCookies = 300;
    static constexpr int MaxCookiesPerDomain = 50;
    static constexpr qsizetype MaxCookieBytes = 4096; // name and value together

    CookieJar();

    // Takes the cookie of one "Set-Cookie" header value of an answer from
    // host for a request to path (without the query), which came over an
    // encrypted connection or not. Bad ones (wrong domain, control bytes,
    // oversized, nameless) are dropped; expired ones delete the cookie they
    // name. An unencrypted answer can neither set a Secure cookie nor
    // replace or delete one (RFC 6265bis).
    void store(const QByteArray &headerValue, const QByteArray &host, const QByteArray &path,
               bool encrypted = false);
    // The same for a "Set-Cookie2" value, which may hold several cookies
    // separated by commas and quote its attribute values (RFC 2965).
    void store2(const QByteArray &headerValue, const QByteArray &host, const QByteArray &path,
                bool encrypted = false);
    // Takes a cookie that came to host some other way than in an answer of
    // this client (the browser view's, after a solved captcha), as if host
    // had set it: with its domain, path, expiry and Secure flag. A domain
    // with a leading dot is a domain cookie, one without is host-only, none
    // at all is host-only for host. The domain must be host or a parent
    // domain of it that is no public suffix; a cookie without a path gets
    // "/". Returns whether the cookie is now in the jar.
    bool insert(const QNetworkCookie &cookie, const QByteArray &host);

    // The "Cookie" header value for a request, empty when nothing matches:
    // name=value pairs joined by "; ", longer paths first. Secure cookies
    // go only over an encrypted connection.
    QByteArray cookieHeader(const QByteArray &host, const QByteArray &path, bool encrypted = false);

    int count() const { return int(m_entries.size()); }

    // Tests move time on with this instead of sleeping.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

private:
    struct Entry {
        QNetworkCookie cookie;
        QByteArray domain; // lower case, no leading dot
        bool hostOnly = true;
        QByteArray path;
        quint64 order = 0;
    };
    void dropExpired();
    void enforceLimits(const QByteArray &domain);
    // Puts e, holding cookie, in place of its namesake for the same domain;
    // an expired cookie only deletes. True when e was kept.
    bool keep(Entry e, const QNetworkCookie &cookie);

    QList<Entry> m_entries;
    quint64 m_nextOrder = 0;
    std::function<QDateTime()> m_now;
};

} // namespace pelmik
