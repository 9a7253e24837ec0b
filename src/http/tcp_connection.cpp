#include "http/tcp_connection.h"

#include "http/http_errors.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

struct AddrInfoList {
    addrinfo *head = nullptr;
    ~AddrInfoList()
    {
        if (head)
            freeaddrinfo(head);
    }
};

int connectOne(const addrinfo *ai, int timeoutMs, int *err)
{
    const int fd =
        ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) {
        *err = errno;
        return -1;
    }
    if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0)
        return fd;
    if (errno != EINPROGRESS) {
        *err = errno;
        ::close(fd);
        return -1;
    }
    pollfd p{fd, POLLOUT, 0};
    int r;
    do {
        r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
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
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    AddrInfoList list;
    const QByteArray service = QByteArray::number(port);
    const int rc = ::getaddrinfo(host.constData(), service.constData(), &hints, &list.head);
    if (rc == EAI_SYSTEM)
        throw ESocketError::fromErrno(errno);
    if (rc != 0 || !list.head || host.contains('\0'))
        throw ESocketError::hostNotFound();

    int err = ECONNREFUSED;
    for (const addrinfo *ai = list.head; ai; ai = ai->ai_next) {
        m_fd = connectOne(ai, waitMs(), &err);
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
    if (m_fd >= 0)
        ::close(m_fd);
}

// The per-wait time-out, cut short by the deadline; 0 once it has passed.
int TcpConnection::waitMs() const
{
    const qint64 left = m_deadline.remainingTime();
    if (left < 0)
        return m_timeoutMs;
    if (m_timeoutMs < 0)
        return int(std::min<qint64>(left, std::numeric_limits<int>::max()));
    return int(std::min<qint64>(left, m_timeoutMs));
}

void TcpConnection::waitFor(short events)
{
    pollfd p{m_fd, events, 0};
    int r;
    do {
        r = ::poll(&p, 1, waitMs());
    } while (r < 0 && errno == EINTR);
    if (r < 0)
        throw ESocketError::fromErrno(errno);
    if (r == 0)
        throw ESocketError::timedOut();
}

void TcpConnection::writeAll(const QByteArray &bytes)
{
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

TcpConnection::ProbeResult TcpConnection::probe()
{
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
