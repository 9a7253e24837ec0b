// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "http/tls_session.h"

#include "http/http_errors.h"
#include "http/tcp_connection.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>

namespace pelmik
{

namespace
{

// Room for eight full records.
constexpr long ReadBufferBytes =
    8 * (SSL3_RT_MAX_PLAIN_LENGTH + SSL3_RT_MAX_ENCRYPTED_OVERHEAD + SSL3_RT_HEADER_LENGTH);

} // namespace

// What the library's reads and writes did on the socket: the end the server
// made and the last system error, which the library itself keeps nowhere the
// caller can read it reliably.
struct TlsSocketState {
    int fd = -1;
    bool eof = false;
    int lastErrno = 0;
};

namespace
{

// The library's own socket layer writes with write(), and a server that has
// gone would raise SIGPIPE and end the program; this one sends with
// MSG_NOSIGNAL, as the plain connection does, and keeps the system's error.
int socketWrite(BIO *bio, const char *data, int size)
{
    auto *s = static_cast<TlsSocketState *>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    const ssize_t n = ::send(s->fd, data, size_t(size), MSG_NOSIGNAL);
    if (n >= 0)
        return int(n);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        BIO_set_retry_write(bio);
    else
        s->lastErrno = errno;
    return -1;
}

int socketRead(BIO *bio, char *out, int size)
{
    auto *s = static_cast<TlsSocketState *>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    const ssize_t n = ::recv(s->fd, out, size_t(size), 0);
    if (n > 0)
        return int(n);
    if (n == 0) {
        s->eof = true;
        return 0;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        BIO_set_retry_read(bio);
    else
        s->lastErrno = errno;
    return -1;
}

long socketControl(BIO *bio, int command, long, void *)
{
    switch (command) {
    case BIO_CTRL_FLUSH:
        return 1;
    case BIO_CTRL_EOF:
        return static_cast<TlsSocketState *>(BIO_get_data(bio))->eof ? 1 : 0;
    default:
        return 0;
    }
}

int socketCreate(BIO *bio)
{
    BIO_set_init(bio, 1);
    return 1;
}

int socketDestroy(BIO *bio)
{
    delete static_cast<TlsSocketState *>(BIO_get_data(bio));
    BIO_set_data(bio, nullptr);
    return 1;
}

const BIO_METHOD *socketMethod()
{
    static BIO_METHOD *const method = [] {
        BIO_METHOD *m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "pelmik socket");
        if (!m)
            return m;
        BIO_meth_set_write(m, socketWrite);
        BIO_meth_set_read(m, socketRead);
        BIO_meth_set_ctrl(m, socketControl);
        BIO_meth_set_create(m, socketCreate);
        BIO_meth_set_destroy(m, socketDestroy);
        return m;
    }();
    return method;
}

// The library's reason for the last failure, in its own words.
QString libraryReason()
{
    const unsigned long code = ERR_peek_last_error();
    const char *reason = code ? ERR_reason_error_string(code) : nullptr;
    if (reason)
        return QString::fromLatin1(reason);
    return code ? QStringLiteral("error %1").arg(code, 0, 16) : QStringLiteral("unknown error");
}

[[noreturn]] void throwNoTls()
{
    throw ETlsError(QStringLiteral("SSL initialisation failed: ") + libraryReason());
}

} // namespace

TlsContext::TlsContext() : m_ctx(SSL_CTX_new(TLS_client_method()))
{
    if (!m_ctx)
        throwNoTls();
    SSL_CTX_set_min_proto_version(m_ctx, TLS1_2_VERSION);
    // The system's roots, unless SSL_CERT_FILE or SSL_CERT_DIR name others.
    if (SSL_CTX_set_default_verify_paths(m_ctx) != 1) {
        SSL_CTX_free(m_ctx);
        throwNoTls();
    }
    SSL_CTX_set_verify(m_ctx, SSL_VERIFY_PEER, nullptr);
    // Left to itself the library asks the socket for every record twice,
    // its 5-byte header and then the rest: a page of 100 KB is seven records,
    // fourteen reads and as many waits for bytes not there yet. Reading
    // ahead it takes whatever has come, several records at a time, into a
    // buffer with room for a few of them.
    SSL_CTX_set_read_ahead(m_ctx, 1);
    SSL_CTX_set_default_read_buffer_len(m_ctx, ReadBufferBytes);
}

TlsContext::~TlsContext()
{
    SSL_CTX_free(m_ctx);
}

TlsSession::TlsSession(const TlsContext &context, TcpConnection &tcp, const QByteArray &host)
    : m_tcp(tcp)
{
    ERR_clear_error();
    m_ssl = SSL_new(context.get());
    BIO *bio = socketMethod() ? BIO_new(socketMethod()) : nullptr;
    if (!m_ssl || !bio) {
        BIO_free(bio);
        SSL_free(m_ssl);
        throwNoTls();
    }
    m_socket = new TlsSocketState;
    m_socket->fd = tcp.m_fd;
    BIO_set_data(bio, m_socket);
    SSL_set_bio(m_ssl, bio, bio);

    // An address is checked against the certificate's addresses and, as
    // the standard says, never sent as the server's name.
    const QByteArray name = host.size() > 2 && host.startsWith('[') && host.endsWith(']')
                                ? host.mid(1, host.size() - 2)
                                : host;
    unsigned char address[sizeof(in6_addr)];
    const bool isAddress = ::inet_pton(AF_INET, name.constData(), address) == 1 ||
                           ::inet_pton(AF_INET6, name.constData(), address) == 1;
    bool named;
    if (isAddress) {
        named = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(m_ssl), name.constData()) == 1;
    } else {
        SSL_set_hostflags(m_ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        named = SSL_set_tlsext_host_name(m_ssl, name.constData()) == 1 &&
                SSL_set1_host(m_ssl, name.constData()) == 1;
    }
    if (!named) {
        SSL_free(m_ssl);
        throw ETlsError(QStringLiteral("SSL handshake failed: invalid host name"));
    }
    try {
        handshake(host);
    } catch (...) {
        SSL_free(m_ssl);
        throw;
    }
}

TlsSession::~TlsSession()
{
    // One try at telling the server, without waiting for its answer.
    if (!m_closed) {
        ERR_clear_error();
        SSL_shutdown(m_ssl);
    }
    ERR_clear_error();
    SSL_free(m_ssl);
}

void TlsSession::beforeCall()
{
    if (m_tcp.m_deadline.hasExpired())
        throw ESocketError::timedOut();
    ERR_clear_error();
    m_socket->lastErrno = 0;
}

bool TlsSession::waitAsAsked(int sslError)
{
    if (sslError == SSL_ERROR_WANT_READ)
        m_tcp.waitFor(POLLIN);
    else if (sslError == SSL_ERROR_WANT_WRITE)
        m_tcp.waitFor(POLLOUT);
    else
        return false;
    return true;
}

// A close_notify, or the connection's end without one.
bool TlsSession::closedByServer(int sslError) const
{
    if (sslError == SSL_ERROR_ZERO_RETURN)
        return true;
    if (sslError == SSL_ERROR_SYSCALL)
        return m_socket->lastErrno == 0;
    return sslError == SSL_ERROR_SSL &&
           ERR_GET_REASON(ERR_peek_last_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING;
}

void TlsSession::handshake(const QByteArray &host)
{
    for (;;) {
        beforeCall();
        const int r = SSL_connect(m_ssl);
        if (r == 1)
            return;
        const int e = SSL_get_error(m_ssl, r);
        if (waitAsAsked(e))
            continue;
        const long verify = SSL_get_verify_result(m_ssl);
        if (verify != X509_V_OK)
            throw ECertificateError(verify, host);
        if (m_socket->lastErrno != 0)
            throw ESocketError::fromErrno(m_socket->lastErrno);
        if (closedByServer(e))
            throw ETlsError(
                QStringLiteral("SSL handshake failed: the server closed the connection"));
        throw ETlsError(QStringLiteral("SSL handshake failed: ") + libraryReason());
    }
}

void TlsSession::writeAll(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        beforeCall();
        // A write that must wait is called again with the same bytes, as the
        // library requires.
        const int r = SSL_write(m_ssl, bytes.constData() + done,
                                int(std::min<qsizetype>(bytes.size() - done, INT_MAX)));
        if (r > 0) {
            done += r;
            continue;
        }
        const int e = SSL_get_error(m_ssl, r);
        if (waitAsAsked(e))
            continue;
        if (closedAfter(e))
            throw EConnectionClosed();
    }
}

bool TlsSession::closedAfter(int sslError)
{
    if (m_socket->lastErrno != 0)
        throw ESocketError::fromErrno(m_socket->lastErrno);
    if (!closedByServer(sslError))
        throw ETlsError(QStringLiteral("SSL error: ") + libraryReason());
    m_closed = true;
    m_closeNotified = sslError == SSL_ERROR_ZERO_RETURN;
    return true;
}

qsizetype TlsSession::read(char *buffer, qsizetype max)
{
    if (m_closed)
        return 0;
    for (;;) {
        beforeCall();
        const int r = SSL_read(m_ssl, buffer, int(std::min<qsizetype>(max, INT_MAX)));
        if (r > 0)
            return r;
        const int e = SSL_get_error(m_ssl, r);
        if (waitAsAsked(e))
            continue;
        if (closedAfter(e))
            return 0;
    }
}

TlsSession::Peek TlsSession::peek()
{
    if (m_closed)
        return Peek::Closed;
    if (SSL_pending(m_ssl) > 0)
        return Peek::Bytes;
    // What waits, on the socket or read ahead into the library's buffer, may
    // be a record of TLS's own (a session ticket) that says nothing about
    // the connection: each is read, and the socket looked at again, a
    // bounded number of times.
    for (int records = 0; records < 16; ++records) {
        char byte;
        if (!SSL_has_pending(m_ssl)) {
            const ssize_t n = ::recv(m_socket->fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
            if (n == 0)
                return Peek::Closed;
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    return Peek::Nothing;
                throw ESocketError::fromErrno(errno);
            }
        }
        ERR_clear_error();
        m_socket->lastErrno = 0;
        const int r = SSL_peek(m_ssl, &byte, 1);
        if (r > 0)
            return Peek::Bytes;
        const int e = SSL_get_error(m_ssl, r);
        if (e == SSL_ERROR_WANT_READ)
            continue;
        if (e == SSL_ERROR_WANT_WRITE)
            return Peek::Nothing;
        if (e == SSL_ERROR_SYSCALL && m_socket->lastErrno != 0)
            throw ESocketError::fromErrno(m_socket->lastErrno);
        m_closed = true;
        return Peek::Closed;
    }
    return Peek::Nothing;
}

} // namespace pelmik
