#include "http/http_errors.h"

#include "runtime/display_text.h"

#include <cerrno>

EHttpStatusError::EHttpStatusError(QByteArray statusLine, int status)
    : Exception(displayText(statusLine)), m_statusLine(std::move(statusLine)), m_status(status)
{
}

ESocketError::ESocketError(int code, const QString &text)
    : Exception(QStringLiteral("Socket Error # %1\r\n%2").arg(code).arg(text)), m_code(code)
{
}

// Winsock numbers its errors 10000 plus the BSD errno of the same name; the
// users know those numbers, so the system's own are never shown. An error
// Winsock has no name for is reported as a failed system call.
int ESocketError::codeForErrno(int err)
{
    switch (err) {
    case EINTR:
        return 10004;
    case EBADF:
        return 10009;
    case EACCES:
    case EPERM:
        return 10013;
    case EFAULT:
        return 10014;
    case EINVAL:
        return 10022;
    case EMFILE:
    case ENFILE:
        return 10024;
    case EAGAIN:
        return 10035;
    case EINPROGRESS:
        return 10036;
    case EALREADY:
        return 10037;
    case ENOTSOCK:
        return 10038;
    case EDESTADDRREQ:
        return 10039;
    case EMSGSIZE:
        return 10040;
    case EPROTOTYPE:
        return 10041;
    case ENOPROTOOPT:
        return 10042;
    case EPROTONOSUPPORT:
        return 10043;
    case ESOCKTNOSUPPORT:
        return 10044;
    case EOPNOTSUPP:
        return 10045;
    case EPFNOSUPPORT:
        return 10046;
    case EAFNOSUPPORT:
        return 10047;
    case EADDRINUSE:
        return 10048;
    case EADDRNOTAVAIL:
        return 10049;
    case ENETDOWN:
        return 10050;
    case ENETUNREACH:
        return 10051;
    case ENETRESET:
        return 10052;
    case ECONNABORTED:
    case EPIPE: // written after the other side went away: Winsock aborts
        return 10053;
    case ECONNRESET:
        return 10054;
    case ENOBUFS:
    case ENOMEM:
        return 10055;
    case EISCONN:
        return 10056;
    case ENOTCONN:
        return 10057;
    case ESHUTDOWN:
        return 10058;
    case ETOOMANYREFS:
        return 10059;
    case ETIMEDOUT:
        return 10060;
    case ECONNREFUSED:
        return 10061;
    case ELOOP:
        return 10062;
    case ENAMETOOLONG:
        return 10063;
    case EHOSTDOWN:
        return 10064;
    case EHOSTUNREACH:
        return 10065;
    default:
        return SystemCallFailed;
    }
}

// Only these codes have a text; any other is shown with an empty one.
static QString textForCode(int code)
{
    switch (code) {
    case 10061:
        return QStringLiteral("Connection refused.");
    case 10060:
        return QStringLiteral("Connection timed out.");
    case 10054:
        return QStringLiteral("Connection reset by peer.");
    case 10051:
        return QStringLiteral("Network is unreachable.");
    case 10065:
        return QStringLiteral("No route to host.");
    case 10064:
        return QStringLiteral("Host is down.");
    case 11001:
        return QStringLiteral("Host not found.");
    default:
        return QString();
    }
}

ESocketError ESocketError::fromErrno(int err)
{
    const int code = codeForErrno(err);
    return ESocketError(code, textForCode(code));
}

ESocketError ESocketError::timedOut()
{
    return ESocketError(10060, textForCode(10060));
}

ESocketError ESocketError::hostNotFound()
{
    return ESocketError(11001, textForCode(11001));
}

EConnectionClosed::EConnectionClosed() : Exception(QStringLiteral("Connection Closed Gracefully."))
{
}

ELineTooLong::ELineTooLong() : Exception(QStringLiteral("Max line length exceeded.")) {}

EUndefinedSituation::EUndefinedSituation() : Exception(QStringLiteral("Undefined situation")) {}

EPageTooLarge::EPageTooLarge() : Exception(QStringLiteral("Max page size exceeded.")) {}
