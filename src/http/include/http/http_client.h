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
#pragma once

#include "http/cookie_jar.h"
#include "http/page_fetcher.h"
#include "http/proxy_params.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <memory>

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

    HttpClient();
    ~HttpClient() override;

    // The page at url, through the proxy when proxy.ProxyServer is not empty:
    // the body of a 2xx answer without "Location", byte for byte. Throws on
    // every failure.
    QByteArray get(const QByteArray &url, const ProxyParams &proxy = {});
    QByteArray fetch(const QByteArray &url, const ProxyParams &proxy) override
    {
        return get(url, proxy);
    }

    // Gives up connecting, and waiting for bytes, after this long.
    void setTimeout(int ms) { m_timeoutMs = ms; }
    int timeout() const { return m_timeoutMs; }
    // Gives up a whole fetch this long after it began, connect included,
    // however the server paces its bytes.
    void setFetchDeadline(int ms) { m_fetchDeadlineMs = ms; }
    int fetchDeadline() const { return m_fetchDeadlineMs; }

    CookieJar &cookies() { return m_cookies; }

private:
    // Asks the proxy on the new connection for a tunnel to the target.
    void openTunnel(const HttpTarget &target, const ProxyParams &proxy);
    const TlsContext &tlsContext();
    QByteArray exchange(const QByteArray &head, const QByteArray &cookieHost,
                        const QByteArray &cookiePath, bool encrypted, bool reused,
                        QDeadlineTimer deadline);

    // The block of the last page, kept for the next one up to this size.
    static constexpr qsizetype KeptPageBytes = 1 << 20;
    QByteArray m_page;
    CookieJar m_cookies;
    std::unique_ptr<TlsContext> m_tlsContext;
    std::unique_ptr<TcpConnection> m_connection;
    QByteArray m_connectionHost;
    quint16 m_connectionPort = 0;
    // Where the kept connection's TLS leads, "host:port"; empty for none.
    QByteArray m_connectionTls;
    int m_timeoutMs = DefaultTimeoutMs;
    int m_fetchDeadlineMs = DefaultFetchDeadlineMs;
};

} // namespace pelmik
