// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "http/http_client.h"

#include "http/http_answer_reader.h"
#include "http/http_errors.h"
#include "http/http_request.h"
#include "http/tcp_connection.h"
#include "http/tls_session.h"

#include <QUrl>

namespace pelmik
{

HttpClient::HttpClient() = default;
HttpClient::~HttpClient() = default;

namespace
{

// A kept connection that the other side closed just as we sent: nothing came
// back, so the request never reached the server and is safe to send again.
class StaleConnection
{
};

// The first non-empty "Location" of the answer; empty when it has none.
QByteArray locationOf(const AnswerHead &answer)
{
    for (const QByteArray &value : answer.values("location"))
        if (!value.isEmpty())
            return value;
    return {};
}

// The location resolved against the address asked for, as an address the
// client can ask; empty when it is none.
QByteArray resolveLocation(const HttpTarget &target, const QByteArray &location)
{
    QByteArray base = target.tls ? "https://" : "http://";
    base += target.host;
    if (target.port != (target.tls ? 443 : 80))
        base += ':' + QByteArray::number(target.port);
    base += target.pathAndQuery;
    const QUrl resolved = QUrl::fromEncoded(base, QUrl::TolerantMode)
                              .resolved(QUrl::fromEncoded(location, QUrl::TolerantMode));
    return resolved.isValid() ? resolved.toEncoded(QUrl::RemoveFragment) : QByteArray();
}

} // namespace

QByteArray HttpClient::get(const QByteArray &url, const ProxyParams &proxy)
{
    const QDeadlineTimer deadline(m_fetchDeadlineMs);
    QByteArray address = url;
    m_pageAddress.clear();
    for (int hops = 0;; ++hops) {
        QByteArray redirect;
        QByteArray page = getOne(address, proxy, deadline, hops < MaxRedirects, redirect);
        if (redirect.isEmpty()) {
            m_pageAddress = address;
            return page;
        }
        address = redirect;
    }
}

bool HttpClient::follows(int status, const HttpTarget &target, const QByteArray &location) const
{
    if (!target.tls || !m_redirectPolicy || location.isEmpty())
        return false;
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308)
        return false;
    const QUrl to = QUrl::fromEncoded(location);
    return to.scheme() == QLatin1String("https") && !to.host().isEmpty() && m_redirectPolicy(to);
}

QByteArray HttpClient::getOne(const QByteArray &url, const ProxyParams &proxy,
                              QDeadlineTimer deadline, bool mayFollow, QByteArray &redirect)
{
    const HttpTarget target = prepareAddress(url);
    const bool viaProxy = !proxy.ProxyServer.isEmpty();
    const quint16 port = viaProxy ? checkedProxyPort(proxy.ProxyPort) : target.port;
    const QByteArray host = viaProxy ? proxy.ProxyServer : target.host;
    const bool tunnel = viaProxy && target.tls;
    const QByteArray tlsPeer =
        target.tls ? target.host + ':' + QByteArray::number(target.port) : QByteArray();

    const QByteArray path = requestPath(target);
    // Inside the tunnel the request is the search host's alone.
    const QByteArray head = requestHead(target, tunnel ? ProxyParams() : proxy,
                                        m_cookies.cookieHeader(target.host, path, target.tls));

    if (m_connection &&
        (m_connectionHost != host || m_connectionPort != port || m_connectionTls != tlsPeer))
        m_connection.reset();
    if (m_connection) {
        TcpConnection::ProbeResult probe;
        try {
            probe = m_connection->probe();
        } catch (...) {
            m_connection.reset();
            throw;
        }
        if (probe != TcpConnection::ProbeResult::Open)
            m_connection.reset();
    }

    bool reused = m_connection != nullptr;
    for (;;) {
        try {
            if (!m_connection) {
                m_connection = std::make_unique<TcpConnection>(host, port, m_timeoutMs, deadline);
                m_connectionHost = host;
                m_connectionPort = port;
                m_connectionTls = tlsPeer;
                m_connection->setDeadline(deadline);
                if (tunnel)
                    openTunnel(target, proxy);
                if (target.tls)
                    m_connection->startTls(tlsContext(), target.host);
            }
            return exchange(head, target, reused, deadline, mayFollow, redirect);
        } catch (const StaleConnection &) {
            m_connection.reset();
            reused = false;
        } catch (...) {
            m_connection.reset();
            throw;
        }
    }
}

const TlsContext &HttpClient::tlsContext()
{
    if (!m_tlsContext)
        m_tlsContext = std::make_unique<TlsContext>();
    return *m_tlsContext;
}

// Any answer but a 2xx fails the fetch with its status line, as a failed
// status of the page does, and the connection goes with it.
void HttpClient::openTunnel(const HttpTarget &target, const ProxyParams &proxy)
{
    m_connection->writeAll(connectHead(target, proxy));
    HttpAnswerReader reader(*m_connection);
    const AnswerHead answer = reader.readHead();
    if (answer.status < 200 || answer.status > 299)
        throw EHttpStatusError(answer.statusLine, answer.status);
    // The server speaks first only once the client has greeted it, so
    // anything here came from the proxy, not through the tunnel.
    if (reader.hasUnreadBytes())
        throw EMalformedAnswer(QStringLiteral("The proxy sent bytes after opening the tunnel"));
}

QByteArray HttpClient::exchange(const QByteArray &head, const HttpTarget &target, bool reused,
                                QDeadlineTimer deadline, bool mayFollow, QByteArray &redirect)
{
    m_connection->setTimeout(m_timeoutMs);
    m_connection->setDeadline(deadline);
    HttpAnswerReader reader(*m_connection);
    AnswerHead answer;
    try {
        m_connection->writeAll(head);
        answer = reader.readHead();
    } catch (const EConnectionClosed &) {
        if (reused && reader.nothingReceived())
            throw StaleConnection();
        throw;
    } catch (const ESocketError &e) {
        if (reused && reader.nothingReceived() &&
            (e.code() == ESocketError::ConnectionReset ||
             e.code() == ESocketError::ConnectionAborted))
            throw StaleConnection();
        throw;
    }

    const QByteArray &cookieHost = target.host;
    const QByteArray cookiePath = requestPath(target);
    const bool encrypted = target.tls;
    for (const QByteArray &value : answer.values("set-cookie"))
        m_cookies.store(value, cookieHost, cookiePath, encrypted);
    for (const QByteArray &value : answer.values("set-cookie2"))
        m_cookies.store2(value, cookieHost, cookiePath, encrypted);

    const QByteArray location = locationOf(answer);
    if (!location.isEmpty()) {
        const QByteArray to = resolveLocation(target, location);
        if (!mayFollow || !follows(answer.status, target, to))
            throw EHttpRedirect(answer.statusLine, answer.status, to);
        // The redirect's own page is read only to keep the connection for
        // the next hop; one that runs to the close is left unread.
        if (answer.hasToken("transfer-encoding", "chunked") ||
            !answer.values("content-length").isEmpty()) {
            reader.readBody(answer);
            if (!reader.connectionReusable())
                m_connection.reset();
        } else {
            m_connection.reset();
        }
        redirect = to;
        return {};
    }
    judgeAnswer(answer);
    // The last page's block is used again once its caller has let go of it.
    // A fresh block for every page, freed at once by a caller that only
    // searches it, makes the heap shrink and grow again on every fetch, and
    // each shrink stops every thread of the program to flush its address
    // cache: that took half the time of a fetch over TLS.
    if (!m_page.isDetached())
        m_page = QByteArray();
    reader.readBody(answer, m_page);
    const QByteArray page = m_page;
    if (m_page.capacity() > KeptPageBytes)
        m_page = QByteArray();
    if (!reader.connectionReusable())
        m_connection.reset();
    return page;
}

} // namespace pelmik
