// Why a fetch failed. Every failure carries the message the user sees in the
// error box; the automatic run shows it and tries the entry again later.
#pragma once

#include "runtime/errors.h"

#include <QByteArray>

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

// A socket failure, "Socket Error # <code>" CR LF <text>. The codes are the
// ones users of the program know from its documentation (10061 refused,
// 10060 timed out, ...), whatever the system calls them.
class ESocketError : public Exception
{
public:
    ESocketError(int code, const QString &text);
    int code() const noexcept { return m_code; }

    static ESocketError fromErrno(int err);
    static ESocketError timedOut();
    static ESocketError hostNotFound();
    // Winsock's WSASYSCALLFAILURE, for an errno Winsock has no name for.
    static constexpr int SystemCallFailed = 10107;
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
