// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's HTTP client (the window's IdHTTP1): fetches one page at a
// time, blocking the calling thread, directly or through the proxy the caller
// gives with each fetch. It keeps one connection open between fetches and the cookies
// of the whole run. Every failure is an Exception with the user's message
// (see http_errors.h).
//
// An "https" address is fetched over TLS with the server's certificate
// checked: directly, or through the proxy's CONNECT tunnel, inside which the
// request names no proxy and carries none of its credentials.
//
// Redirects are failures, except those an HTTPS fetch is told to follow
// (setRedirectPolicy): from https to https only, so that no hop of a fetch
// asked over TLS goes over plain HTTP.
#pragma once

#include "http/cookie_jar.h"
#include "http/page_fetcher.h"
#include "http/proxy_params.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <functional>
#include <memory>

class QUrl;

namespace pelmik
{

class TcpConnection;
class TlsContext;
struct HttpTarget;

class HttpClient : public PageFetcher
{
public:
    static constexpr int DefaultTimeoutMs = 60000;
    static constexpr int DefaultFetchDeadlineMs = 60000;
    // Redirects one fetch follows at most; the next one fails.
    static constexpr int MaxRedirects = 5;

    // Whether an HTTPS fetch follows a redirect to this https address.
    using RedirectPolicy = std::function<bool(const QUrl &target)>;

    HttpClient();
    ~HttpClient() override;

    // The page at url, through the proxy when proxy.ProxyServer is not empty:
    // the body of a 2xx answer without "Location", byte for byte. Throws on
    // every failure; EHttpRedirect for a redirect not followed.
    QByteArray get(const QByteArray &url, const ProxyParams &proxy = {});
    QByteArray fetch(const QByteArray &url, const ProxyParams &proxy) override
    {
        return get(url, proxy);
    }
    QByteArray pageAddress() const override { return m_pageAddress; }

    // Gives up connecting, and waiting for bytes, after this long.
    void setTimeout(int ms) { m_timeoutMs = ms; }
    int timeout() const { return m_timeoutMs; }
    // Gives up a whole fetch this long after it began, connect included,
    // however the server paces its bytes.
    void setFetchDeadline(int ms) { m_fetchDeadlineMs = ms; }
    int fetchDeadline() const { return m_fetchDeadlineMs; }

    CookieJar &cookies() { return m_cookies; }

    // An HTTPS fetch follows a redirect (301, 302, 303, 307, 308) to an https
    // address that the policy takes: up to MaxRedirects in a row, within the
    // one fetch deadline, each hop's cookies stored, through the proxy a
    // tunnel of its own for each new host. Without a policy, none.
    void setRedirectPolicy(RedirectPolicy policy) { m_redirectPolicy = std::move(policy); }

private:
    // One request of a fetch. A redirect it may follow leaves its page empty
    // and the address to ask next in redirect.
    QByteArray getOne(const QByteArray &url, const ProxyParams &proxy, QDeadlineTimer deadline,
                      bool mayFollow, QByteArray &redirect);
    // Asks the proxy on the new connection for a tunnel to the target.
    void openTunnel(const HttpTarget &target, const ProxyParams &proxy);
    const TlsContext &tlsContext();
    QByteArray exchange(const QByteArray &head, const HttpTarget &target, bool reused,
                        QDeadlineTimer deadline, bool mayFollow, QByteArray &redirect);
    // Whether a redirect of this status from target to location (resolved)
    // is followed.
    bool follows(int status, const HttpTarget &target, const QByteArray &location) const;

    // The block of the last page, kept for the next one up to this size.
    static constexpr qsizetype KeptPageBytes = 1 << 20;
    QByteArray m_page;
    QByteArray m_pageAddress;
    CookieJar m_cookies;
    std::unique_ptr<TlsContext> m_tlsContext;
    std::unique_ptr<TcpConnection> m_connection;
    QByteArray m_connectionHost;
    quint16 m_connectionPort = 0;
    // Where the kept connection's TLS leads, "host:port"; empty for none.
    QByteArray m_connectionTls;
    int m_timeoutMs = DefaultTimeoutMs;
    int m_fetchDeadlineMs = DefaultFetchDeadlineMs;
    RedirectPolicy m_redirectPolicy;
};

} // namespace pelmik
