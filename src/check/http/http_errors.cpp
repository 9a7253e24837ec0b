/*
 * Builds the exceptions that HTTP fetching raises, each fixing its message at construction. Socket
 * failures take two steps: the errno is mapped to a code, then the code picks the text. An errno
 * outside the map keeps its own number and gets the system's wording.
 */
#include "check/http/http_errors.h"

#include "runtime/display_text.h"

#include <cerrno>
#include <cstring>

// The base is initialised before the members, so displayText() reads statusLine before it is moved
// from.
EHttpStatusError::EHttpStatusError(QByteArray statusLine, int status)
    : Exception(displayText(statusLine)), m_statusLine(std::move(statusLine)), m_status(status)
{
}

// The text goes in last, so a "%1" inside it is not taken for a placeholder.
ESocketError::ESocketError(int code, const QString &text)
    : Exception(QStringLiteral("Socket Error # %1\r\n%2").arg(code).arg(text)), m_code(code)
{
}

int ESocketError::codeForErrno(int err)
{
    switch (err) {
    case ECONNREFUSED:
        return 10061;
    case ETIMEDOUT:
        return 10060;
    case ECONNRESET:
        return 10054;
    case ENETUNREACH:
        return 10051;
    case EHOSTUNREACH:
        return 10065;
    case EHOSTDOWN:
        return 10064;
    default:
        return err;
    }
}

static QString textForCode(int code, int err)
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
        return QString::fromLocal8Bit(std::strerror(err));
    }
}

// ECONNREFUSED, for example, becomes 10061 and reads "Socket Error # 10061", then "Connection
// refused." on the next line.
ESocketError ESocketError::fromErrno(int err)
{
    const int code = codeForErrno(err);
    return ESocketError(code, textForCode(code, err));
}

ESocketError ESocketError::timedOut()
{
    return ESocketError(10060, textForCode(10060, ETIMEDOUT));
}

ESocketError ESocketError::hostNotFound()
{
    // The 0 is never read, since 11001 has its own case.
    return ESocketError(11001, textForCode(11001, 0));
}

EConnectionClosed::EConnectionClosed() : Exception(QStringLiteral("Connection Closed Gracefully."))
{
}

ELineTooLong::ELineTooLong() : Exception(QStringLiteral("Max line length exceeded.")) {}

EUndefinedSituation::EUndefinedSituation() : Exception(QStringLiteral("Undefined situation")) {}

EPageTooLarge::EPageTooLarge() : Exception(QStringLiteral("Max page size exceeded.")) {}
