// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The client side of TLS over the connection's own socket, for the fetches
// whose address says "https".
//
// OpenSSL 3, Debian's libssl, is used directly over the socket the
// connection already holds: the client is blocking, on the calling thread,
// with one poll-based wait for every step, so the handshake and every record
// wait through the same time-out and whole-fetch deadline as plain HTTP, and
// a failure keeps its system error code. QSslSocket would bring its own event
// loop, buffers and error texts in between, and the codes users know would
// be lost.
//
// The certificate is always checked: the chain against the system's trusted
// roots (Debian's ca-certificates; SSL_CERT_FILE and SSL_CERT_DIR name other
// ones, as for every OpenSSL program) and the host name against it. There is
// no way to skip the check.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace pelmik
{

class TcpConnection;
struct TlsSocketState;

// The settings every TLS connection of one client shares, the trusted roots
// loaded once.
class TlsContext
{
public:
    TlsContext();
    ~TlsContext();
    TlsContext(const TlsContext &) = delete;
    TlsContext &operator=(const TlsContext &) = delete;
    SSL_CTX *get() const { return m_ctx; }

private:
    SSL_CTX *m_ctx;
};

class TlsSession
{
public:
    // Runs the handshake over the connected socket of tcp, for the server
    // named host (a name or an address written as one). Throws ETlsError
    // when the certificate or the handshake fails, ESocketError when the
    // socket does or the deadline passes.
    TlsSession(const TlsContext &context, TcpConnection &tcp, const QByteArray &host);
    ~TlsSession();
    TlsSession(const TlsSession &) = delete;
    TlsSession &operator=(const TlsSession &) = delete;

    void writeAll(const QByteArray &bytes);
    // 0 when the server has closed (with or without telling).
    qsizetype read(char *buffer, qsizetype max);
    // Whether the end that read() met came without the server's close_notify:
    // a connection cut in transit looks just like that, so what was read up
    // to it may be only part of what the server sent.
    bool endedWithoutCloseNotify() const { return m_closed && !m_closeNotified; }
    // Whether decrypted bytes wait, the server sent its close, or neither;
    // never waits. A reset throws 10054.
    enum class Peek { Nothing, Bytes, Closed };
    Peek peek();

private:
    // host as the caller named it, for the message of a failed certificate.
    void handshake(const QByteArray &host);
    // Before each call into the library: the deadline, and a clean slate
    // for the errors it may leave.
    void beforeCall();
    // Waits for the socket as the library asked; false when it asked for
    // nothing a wait can give.
    bool waitAsAsked(int sslError);
    bool closedByServer(int sslError) const;
    // After a read or write that failed and cannot wait: true when the server
    // closed the connection; throws the socket's or the library's failure.
    bool closedAfter(int sslError);

    TcpConnection &m_tcp;
    SSL *m_ssl = nullptr;
    TlsSocketState *m_socket = nullptr; // owned by m_ssl's BIO
    bool m_closed = false;
    bool m_closeNotified = false;
};

} // namespace pelmik
