// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Why a fetch failed. Every failure carries the message the user sees in the
// error box; the automatic run shows it and tries the entry again later.
#pragma once

#include "runtime/errors.h"

#include <QByteArray>

namespace pelmik
{

// The server's answer was a failure (redirect, client or server error, a
// "Location" on any status): the message is the status line as received.
class EHttpStatusError : public Exception
{
public:
    EHttpStatusError(QByteArray statusLine, int status);
    const QByteArray &statusLine() const noexcept { return m_statusLine; }
    int status() const noexcept { return m_status; }

private:
    QByteArray m_statusLine;
    int m_status;
};

// An answer that redirects (a non-empty "Location" on any status) which the
// client did not follow: the message is its status line, as for any failed
// status. Carries where it leads, the "Location" resolved against the address
// asked for (empty when that is no address), so that a caller can tell where
// the service sent it.
class EHttpRedirect : public EHttpStatusError
{
public:
    EHttpRedirect(QByteArray statusLine, int status, QByteArray location);
    const QByteArray &location() const noexcept { return m_location; }

private:
    QByteArray m_location;
};

// A socket failure, "Socket Error # <code>" CR LF <text>. The codes are the
// ones users of the program know from its documentation (10061 refused,
// 10060 timed out, ...), whatever the system calls them.
class ESocketError : public Exception
{
public:
    ESocketError(int code, const QString &text);
    int code() const noexcept { return m_code; }

    // Winsock's numbers, which the users know: 10000 plus the BSD errno of
    // the same name; SystemCallFailed for an errno Winsock has no name for,
    // HostNotFound for a name that does not resolve.
    enum Code : int {
        Interrupted = 10004,
        BadDescriptor = 10009,
        AccessDenied = 10013,
        BadAddress = 10014,
        InvalidArgument = 10022,
        TooManyOpenFiles = 10024,
        WouldBlock = 10035,
        InProgress = 10036,
        AlreadyInProgress = 10037,
        NotASocket = 10038,
        DestinationRequired = 10039,
        MessageTooLong = 10040,
        WrongProtocolType = 10041,
        NoProtocolOption = 10042,
        ProtocolNotSupported = 10043,
        SocketTypeNotSupported = 10044,
        OperationNotSupported = 10045,
        ProtocolFamilyNotSupported = 10046,
        AddressFamilyNotSupported = 10047,
        AddressInUse = 10048,
        AddressNotAvailable = 10049,
        NetworkDown = 10050,
        NetworkUnreachable = 10051,
        NetworkReset = 10052,
        ConnectionAborted = 10053,
        ConnectionReset = 10054,
        NoBufferSpace = 10055,
        AlreadyConnected = 10056,
        NotConnected = 10057,
        ShutDown = 10058,
        TooManyReferences = 10059,
        TimedOut = 10060,
        ConnectionRefused = 10061,
        TooManyLinks = 10062,
        NameTooLong = 10063,
        HostDown = 10064,
        HostUnreachable = 10065,
        SystemCallFailed = 10107,
        HostNotFound = 11001,
    };

    static ESocketError fromErrno(int err);
    static ESocketError timedOut();
    static ESocketError hostNotFound();
    // The Winsock code for an errno value.
    static int codeForErrno(int err);

private:
    int m_code;
};

// The other side closed the connection while a line or more of the body was
// awaited.
class EConnectionClosed : public Exception
{
public:
    EConnectionClosed();
};

// A status, header, chunk-size or trailer line over the line limit.
class ELineTooLong : public Exception
{
public:
    ELineTooLong();
};

// A success status whose connection closed before its header block ended.
class EUndefinedSituation : public Exception
{
public:
    EUndefinedSituation();
};

// A body over the page cap.
class EPageTooLarge : public Exception
{
public:
    EPageTooLarge();
};

// A TLS connection that could not be made or kept: a certificate that
// failed its check, a failed handshake, a broken record. The message says why.
class ETlsError : public Exception
{
public:
    using Exception::Exception;
};

// Any other answer that is not HTTP as this client accepts it, and addresses
// it cannot fetch.
class EMalformedAnswer : public Exception
{
public:
    using Exception::Exception;
};

// An address the client cannot fetch (not "http://host...", a bad port).
class EBadAddress : public Exception
{
public:
    using Exception::Exception;
};

} // namespace pelmik
