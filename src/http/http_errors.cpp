// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "http/http_errors.h"

#include "runtime/display_text.h"

#include <cerrno>

namespace pelmik
{

// Gives each way a fetch can fail its own exception type and the message that goes with it. Socket
// failures pass through one translation: codeForErrno turns a system errno into a Winsock code,
// textForCode picks the words from that code, and the constructor joins both into the message.
// Status failures build theirs from the status line, which the base class reads before the member
// takes it over by move, so the base has to come first. The remaining types carry a fixed
// sentence.
EHttpStatusError::EHttpStatusError(QByteArray statusLine, int status)
    : Exception(displayText(statusLine)), m_statusLine(std::move(statusLine)), m_status(status)
{
}

// Being an EHttpStatusError too, a redirect is also caught by handlers for that type, so a handler
// for EHttpRedirect must stand before them.
EHttpRedirect::EHttpRedirect(QByteArray statusLine, int status, QByteArray location)
    : EHttpStatusError(std::move(statusLine), status), m_location(std::move(location))
{
}

// The number is filled in first and the text last, so a percent sign inside text is not taken for
// a placeholder.
ESocketError::ESocketError(int code, const QString &text)
    : Exception(QStringLiteral("Socket Error # %1\r\n%2").arg(code).arg(text)), m_code(code)
{
}

// The users know Winsock's numbers, so the system's own are never shown. An
// error Winsock has no name for is reported as a failed system call.
int ESocketError::codeForErrno(int err)
{
    // Several errno values may share one code, so the errno cannot be recovered from the result.
    switch (err) {
    case EINTR:
        return Interrupted;
    case EBADF:
        return BadDescriptor;
    case EACCES:
    case EPERM:
        return AccessDenied;
    case EFAULT:
        return BadAddress;
    case EINVAL:
        return InvalidArgument;
    case EMFILE:
    case ENFILE:
        return TooManyOpenFiles;
    // On Linux EWOULDBLOCK has the same value as EAGAIN, and a second label for it would not
    // compile.
    case EAGAIN:
        return WouldBlock;
    case EINPROGRESS:
        return InProgress;
    case EALREADY:
        return AlreadyInProgress;
    case ENOTSOCK:
        return NotASocket;
    case EDESTADDRREQ:
        return DestinationRequired;
    case EMSGSIZE:
        return MessageTooLong;
    case EPROTOTYPE:
        return WrongProtocolType;
    case ENOPROTOOPT:
        return NoProtocolOption;
    case EPROTONOSUPPORT:
        return ProtocolNotSupported;
    case ESOCKTNOSUPPORT:
        return SocketTypeNotSupported;
    case EOPNOTSUPP:
        return OperationNotSupported;
    case EPFNOSUPPORT:
        return ProtocolFamilyNotSupported;
    case EAFNOSUPPORT:
        return AddressFamilyNotSupported;
    case EADDRINUSE:
        return AddressInUse;
    case EADDRNOTAVAIL:
        return AddressNotAvailable;
    case ENETDOWN:
        return NetworkDown;
    case ENETUNREACH:
        return NetworkUnreachable;
    case ENETRESET:
        return NetworkReset;
    case ECONNABORTED:
    case EPIPE: // written after the other side went away: Winsock aborts
        return ConnectionAborted;
    case ECONNRESET:
        return ConnectionReset;
    case ENOBUFS:
    case ENOMEM:
        return NoBufferSpace;
    case EISCONN:
        return AlreadyConnected;
    case ENOTCONN:
        return NotConnected;
    case ESHUTDOWN:
        return ShutDown;
    case ETOOMANYREFS:
        return TooManyReferences;
    case ETIMEDOUT:
        return TimedOut;
    case ECONNREFUSED:
        return ConnectionRefused;
    case ELOOP:
        return TooManyLinks;
    case ENAMETOOLONG:
        return NameTooLong;
    case EHOSTDOWN:
        return HostDown;
    case EHOSTUNREACH:
        return HostUnreachable;
    // Zero and negative values end here too.
    default:
        return SystemCallFailed;
    }
}

// Only these codes have a text; any other is shown with an empty one.
static QString textForCode(int code)
{
    using enum ESocketError::Code;
    switch (code) {
    case ConnectionRefused:
        return QStringLiteral("Connection refused.");
    case TimedOut:
        return QStringLiteral("Connection timed out.");
    case ConnectionReset:
        return QStringLiteral("Connection reset by peer.");
    case NetworkUnreachable:
        return QStringLiteral("Network is unreachable.");
    case HostUnreachable:
        return QStringLiteral("No route to host.");
    case HostDown:
        return QStringLiteral("Host is down.");
    case HostNotFound:
        return QStringLiteral("Host not found.");
    // EPIPE, for instance, becomes ConnectionAborted, which has no text here, so its message stops
    // after the number and the line break.
    default:
        return QString();
    }
}

ESocketError ESocketError::fromErrno(int err)
{
    // The text follows the translated code, not err, so EACCES and EPERM give the same message.
    const int code = codeForErrno(err);
    return ESocketError(code, textForCode(code));
}

ESocketError ESocketError::timedOut()
{
    // Gives the same code and text as fromErrno(ETIMEDOUT), for a wait that ended without an
    // errno.
    return ESocketError(TimedOut, textForCode(TimedOut));
}

ESocketError ESocketError::hostNotFound()
{
    // codeForErrno never returns this code, so a failed name lookup has to be reported through
    // here.
    return ESocketError(HostNotFound, textForCode(HostNotFound));
}

// Not an ESocketError: it has no code, and handlers for socket errors do not catch it.
EConnectionClosed::EConnectionClosed() : Exception(QStringLiteral("Connection Closed Gracefully."))
{
}

ELineTooLong::ELineTooLong() : Exception(QStringLiteral("Max line length exceeded.")) {}

EUndefinedSituation::EUndefinedSituation() : Exception(QStringLiteral("Undefined situation")) {}

EPageTooLarge::EPageTooLarge() : Exception(QStringLiteral("Max page size exceeded.")) {}

} // namespace pelmik
