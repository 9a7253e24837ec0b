// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Failures of the program. Every failure a handler can meet is an Exception
// carrying the message the user sees; handlers catch Exception at their
// boundary and hand the message to the error box, so none crosses Qt's event
// loop.
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace pelmik
{

class Exception : public std::exception
{
public:
    explicit Exception(QString message);
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A text that is not a valid integer value.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// The file error codes the user can meet. They are the Windows system error
// codes the program's users know from its original platform; the run-time
// library names a few of them (2 "File not found", ...) and shows the others
// as "I/O error %d".
namespace IoCode
{
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3; // shown as "Invalid filename"
inline constexpr int TooManyOpenFiles = 4;
inline constexpr int AccessDenied = 5;
inline constexpr int InvalidHandle = 6;
inline constexpr int NotEnoughMemory = 8;
inline constexpr int WriteProtect = 19;
inline constexpr int NotReady = 21;
inline constexpr int WriteFault = 29;
inline constexpr int ReadFault = 30;
inline constexpr int GeneralFailure = 31;
inline constexpr int SharingViolation = 32;
inline constexpr int LockViolation = 33;
inline constexpr int NotSupported = 50;
inline constexpr int NetworkError = 59;
inline constexpr int FileExists = 80;
inline constexpr int InvalidParameter = 87;
// The run-time library's own codes, not the system's.
inline constexpr int RtlBeyondEndOfFile = 100;
inline constexpr int RtlDiskFull = 101;
inline constexpr int RtlInvalidNumericInput = 106;
inline constexpr int BrokenPipe = 109;
inline constexpr int DiskFull = 112;
inline constexpr int InvalidName = 123;
inline constexpr int Busy = 170;
inline constexpr int FileTooLarge = 223;
inline constexpr int CannotResolveName = 1921;
} // namespace IoCode

// The step of file handling that failed: a few errno values mean different
// things on reading and on writing (EIO is a read fault or a write fault).
enum class FileStep { Open, Read, Write, Close };

// A file that cannot be opened, read, created or written. The code is the
// run-time library's file error code (2 "File not found", ...).
class EInOutError : public Exception
{
public:
    explicit EInOutError(int code);
    int errorCode() const noexcept { return m_code; }

    // The file error code for an errno value met at that step. Never the
    // errno itself: errno numbers collide with the named codes (EIO is 5,
    // ENETDOWN 100), so an errno without an equivalent gets the step's
    // general fault code.
    static int codeFromErrno(int err, FileStep step = FileStep::Open);
    static EInOutError fromErrno(int err, FileStep step = FileStep::Open)
    {
        return EInOutError(codeFromErrno(err, step));
    }
    static QString messageForCode(int code);

private:
    int m_code;
};

// An index outside the link list: "List index out of bounds (%d)".
class EListError : public Exception
{
public:
    explicit EListError(qint64 index);
};

// The text of the error box: the message with a full stop appended unless it
// is empty or its last character's code is 0x2E or below.
QString errorBoxText(const QString &message);

} // namespace pelmik
