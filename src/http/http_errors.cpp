// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "http/http_errors.h"

#include "runtime/display_text.h"

#include <cerrno>
#include <openssl/x509_vfy.h>

namespace pelmik
{

EHttpStatusError::EHttpStatusError(QByteArray statusLine, int status)
    : Exception(displayText(statusLine)), m_statusLine(std::move(statusLine)), m_status(status)
{
}

EHttpRedirect::EHttpRedirect(QByteArray statusLine, int status, QByteArray location)
    : EHttpStatusError(std::move(statusLine), status), m_location(std::move(location))
{
}

ESocketError::ESocketError(int code, const QString &text)
    : Exception(QStringLiteral("Socket Error # %1\r\n%2").arg(code).arg(text)), m_code(code)
{
}

// The users know Winsock's numbers, so the system's own are never shown. An
// error Winsock has no name for is reported as a failed system call.
int ESocketError::codeForErrno(int err)
{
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
    return ESocketError(TimedOut, textForCode(TimedOut));
}

ESocketError ESocketError::hostNotFound()
{
    return ESocketError(HostNotFound, textForCode(HostNotFound));
}

EConnectionClosed::EConnectionClosed() : Exception(QStringLiteral("Connection Closed Gracefully."))
{
}

ELineTooLong::ELineTooLong() : Exception(QStringLiteral("Max line length exceeded.")) {}

EUndefinedSituation::EUndefinedSituation() : Exception(QStringLiteral("Undefined situation")) {}

EPageTooLarge::EPageTooLarge() : Exception(QStringLiteral("Max page size exceeded.")) {}

namespace
{

using Fault = ECertificateError::Fault;

Fault certificateFault(long verifyResult)
{
    switch (verifyResult) {
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
        return Fault::Untrusted;
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return Fault::Expired;
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return Fault::NotYetValid;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return Fault::OtherHost;
    default:
        return Fault::Other;
    }
}

// The library's texts name most failures well; these few are the ones users
// meet, said the way they are said elsewhere.
QString certificateReason(long verifyResult)
{
    switch (verifyResult) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return QStringLiteral("certificate has expired");
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return QStringLiteral("certificate is not yet valid");
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        return QStringLiteral("self-signed certificate");
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return QStringLiteral("self-signed certificate in certificate chain");
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        return QStringLiteral("unable to get local issuer certificate");
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return QStringLiteral("host name mismatch");
    default:
        return QString::fromLatin1(X509_verify_cert_error_string(verifyResult));
    }
}

// The one thing to do about it. A proxy or an antivirus that reads HTTPS
// shows its own certificate, made by its own CA: the commonest cause here.
QString certificateAdvice(Fault fault, const QString &host)
{
    switch (fault) {
    case Fault::Untrusted:
        return QStringLiteral("Эта система не доверяет сертификату: если HTTPS перехватывает "
                              "прокси или антивирус, положите его корневой сертификат (CA, файл "
                              ".crt) в /usr/local/share/ca-certificates/ и выполните от root "
                              "update-ca-certificates.");
    case Fault::Expired:
        return QStringLiteral("По часам этого компьютера срок сертификата истёк: проверьте, "
                              "верны ли дата и время.");
    case Fault::NotYetValid:
        return QStringLiteral("По часам этого компьютера сертификат ещё не действует: проверьте, "
                              "верны ли дата и время.");
    case Fault::OtherHost:
        return QStringLiteral("Сертификат принадлежит другому узлу, не %1: адрес привёл не к тому "
                              "серверу, или HTTPS перехватывает прокси либо антивирус.")
            .arg(host);
    case Fault::Other:
        break;
    }
    return QStringLiteral("Без успешной проверки сертификата программа с сервером не работает: "
                          "проверьте, не перехватывает ли HTTPS прокси или антивирус.");
}

} // namespace

ECertificateError::ECertificateError(long verifyResult, const QByteArray &host)
    : ETlsError(QStringLiteral("SSL certificate problem: %1.\nПроверялся сертификат узла %2.\n%3")
                    .arg(certificateReason(verifyResult), displayText(host),
                         certificateAdvice(certificateFault(verifyResult), displayText(host)))),
      m_fault(certificateFault(verifyResult))
{
}

} // namespace pelmik
