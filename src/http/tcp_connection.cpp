// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "http/tcp_connection.h"

#include "http/http_errors.h"
#include "http/tls_session.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace pelmik
{

namespace
{

struct AddrInfoList {
    addrinfo *head = nullptr;
    AddrInfoList() = default;
    AddrInfoList(const AddrInfoList &) = delete;
    AddrInfoList &operator=(const AddrInfoList &) = delete;
    ~AddrInfoList()
    {
        if (head)
            freeaddrinfo(head);
    }
};

// One lookup, shared by the caller and the thread that runs it; whichever
// lets go last frees it, so a caller that gave up owes the thread nothing.
struct Lookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int rc = 0;
    int err = 0;
    AddrInfoList result;
};

void throwLookupFailure(int rc, int err)
{
    if (rc == EAI_SYSTEM)
        throw ESocketError::fromErrno(err);
    throw ESocketError::hostNotFound();
}

// The addresses of host, or a failure after waitMs (negative: no limit).
//
// getaddrinfo() has no time-out of its own: a name server that never
// answers holds it for the resolver's timeout times its attempts, which the
// system's resolv.conf sets and may make minutes. It runs on a thread of its
// own, and when the wait is over that thread is left to finish alone.
// getaddrinfo_a() would not spare the thread: glibc runs it on one of its
// own, a running lookup cannot be cancelled either, and its request would
// have to outlive the call all the same. An address written as one is taken
// at once, without a thread.
void resolve(const QByteArray &name, quint16 port, int waitMs, AddrInfoList &out)
{
    // A name with a zero byte would be cut short by the C call.
    if (name.contains('\0'))
        throw ESocketError::hostNotFound();
    // An IPv6 address may come bracketed, as addresses write it.
    const QByteArray host = name.size() > 2 && name.startsWith('[') && name.endsWith(']')
                                ? name.mid(1, name.size() - 2)
                                : name;
    const QByteArray service = QByteArray::number(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;

    addrinfo numeric = hints;
    numeric.ai_flags = AI_NUMERICHOST;
    if (::getaddrinfo(host.constData(), service.constData(), &numeric, &out.head) == 0 && out.head)
        return;

    auto lookup = std::make_shared<Lookup>();
    try {
        std::thread([lookup, host, service, hints] {
            addrinfo *head = nullptr;
            const int rc = ::getaddrinfo(host.constData(), service.constData(), &hints, &head);
            const int err = errno;
            const std::lock_guard<std::mutex> lock(lookup->mutex);
            lookup->rc = rc;
            lookup->err = err;
            lookup->result.head = head;
            lookup->finished = true;
            lookup->done.notify_all();
        }).detach();
    } catch (const std::system_error &e) {
        throw ESocketError::fromErrno(e.code().value());
    }

    std::unique_lock<std::mutex> lock(lookup->mutex);
    const auto finished = [&] { return lookup->finished; };
    if (waitMs < 0)
        lookup->done.wait(lock, finished);
    else if (!lookup->done.wait_for(lock, std::chrono::milliseconds(waitMs), finished))
        throw ESocketError::timedOut();
    if (lookup->rc != 0 || !lookup->result.head)
        throwLookupFailure(lookup->rc, lookup->err);
    std::swap(out.head, lookup->result.head);
}

// Waits for events on fd until end. A signal ends poll() early; the wait
// then goes on for what is left until end, never for the whole time again,
// so signals that keep coming can neither restart nor stretch it.
int pollUntil(int fd, short events, QDeadlineTimer end)
{
    pollfd p{fd, events, 0};
    for (;;) {
        const qint64 left = end.remainingTime(); // -1: no end
        const int r = ::poll(&p, 1, int(std::min<qint64>(left, std::numeric_limits<int>::max())));
        if (r >= 0 || errno != EINTR)
            return r;
    }
}

int connectOne(const addrinfo *ai, QDeadlineTimer end, int *err)
{
    const int fd =
        ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) {
        *err = errno;
        return -1;
    }
    // Interrupted, a non-blocking connect goes on all the same.
    if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0)
        return fd;
    if (errno != EINPROGRESS && errno != EINTR) {
        *err = errno;
        ::close(fd);
        return -1;
    }
    const int r = pollUntil(fd, POLLOUT, end);
    if (r == 0) {
        *err = ETIMEDOUT;
        ::close(fd);
        return -1;
    }
    int soError = 0;
    socklen_t len = sizeof soError;
    if (r < 0)
        soError = errno;
    else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) < 0)
        soError = errno;
    if (soError != 0) {
        *err = soError;
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

TcpConnection::TcpConnection(const QByteArray &host, quint16 port, int timeoutMs,
                             QDeadlineTimer deadline)
    : m_timeoutMs(timeoutMs), m_deadline(deadline)
{
    AddrInfoList list;
    resolve(host, port,
            int(std::min<qint64>(waitEnd().remainingTime(), std::numeric_limits<int>::max())),
            list);

    int err = ECONNREFUSED;
    for (const addrinfo *ai = list.head; ai; ai = ai->ai_next) {
        m_fd = connectOne(ai, waitEnd(), &err);
        if (m_fd >= 0)
            break;
    }
    if (m_fd < 0)
        throw ESocketError::fromErrno(err);
    const int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

TcpConnection::~TcpConnection()
{
    m_tls.reset(); // its goodbye goes out on the socket
    if (m_fd >= 0)
        ::close(m_fd);
}

// Where a wait that starts now ends: after the per-wait time-out, or at the
// deadline if that comes first.
QDeadlineTimer TcpConnection::waitEnd() const
{
    const QDeadlineTimer timeout =
        m_timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(m_timeoutMs);
    return std::min(timeout, m_deadline);
}

void TcpConnection::waitFor(short events)
{
    const int r = pollUntil(m_fd, events, waitEnd());
    if (r < 0)
        throw ESocketError::fromErrno(errno);
    if (r == 0)
        throw ESocketError::timedOut();
}

void TcpConnection::startTls(const TlsContext &context, const QByteArray &host)
{
    m_tls = std::make_unique<TlsSession>(context, *this, host);
}

void TcpConnection::writeAll(const QByteArray &bytes)
{
    if (m_tls)
        return m_tls->writeAll(bytes);
    qsizetype done = 0;
    while (done < bytes.size()) {
        if (m_deadline.hasExpired())
            throw ESocketError::timedOut();
        const ssize_t n =
            ::send(m_fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n >= 0) {
            done += n;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            throw ESocketError::fromErrno(errno);
        waitFor(POLLOUT);
    }
}

qsizetype TcpConnection::read(char *buffer, qsizetype max)
{
    if (m_tls)
        return m_tls->read(buffer, max);
    for (;;) {
        // A server that always has a byte ready never makes us wait, so the
        // deadline is looked at before every read, not only in the waits.
        if (m_deadline.hasExpired())
            throw ESocketError::timedOut();
        const ssize_t n = ::recv(m_fd, buffer, size_t(max), 0);
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            throw ESocketError::fromErrno(errno);
        waitFor(POLLIN);
    }
}

bool TcpConnection::endUnconfirmed() const
{
    return m_tls && m_tls->endedWithoutCloseNotify();
}

TcpConnection::ProbeResult TcpConnection::probe()
{
    if (m_tls) {
        switch (m_tls->peek()) {
        case TlsSession::Peek::Nothing:
            return ProbeResult::Open;
        case TlsSession::Peek::Bytes:
            return ProbeResult::UnreadBytes;
        case TlsSession::Peek::Closed:
            return ProbeResult::ClosedByPeer;
        }
    }
    char byte;
    for (;;) {
        const ssize_t n = ::recv(m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n == 0)
            return ProbeResult::ClosedByPeer;
        if (n > 0)
            return ProbeResult::UnreadBytes;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return ProbeResult::Open;
        throw ESocketError::fromErrno(errno);
    }
}

} // namespace pelmik
