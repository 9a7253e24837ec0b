// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "runtime/errors.h"

#include <cerrno>

namespace pelmik
{

// The UTF-8 copy is made from m_message, not from the parameter, which has been moved from by
// then. This relies on m_message being declared before m_utf8. The copy is kept because what()
// returns a pointer into it, which must live as long as the exception.
Exception::Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

// The base is built before m_code is set, so the message is looked up from the parameter by a
// static function.
EInOutError::EInOutError(int code) : Exception(messageForCode(code)), m_code(code) {}

int EInOutError::codeFromErrno(int err, FileStep step)
{
    using namespace IoCode;
    // Close falls on the writing side, so an EIO from a delayed write that shows only at closing
    // becomes WriteFault.
    const bool reading = step == FileStep::Open || step == FileStep::Read;
    switch (err) {
    // ENOENT for a name whose folder is missing is PathNotFound; only the
    // caller, who knows the name, can tell the two apart.
    case ENOENT:
        return FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
        return PathNotFound;
    case ELOOP:
        return CannotResolveName;
    case EINVAL:
        // On opening, a name the file system cannot hold; later, a file that
        // does not take the call.
        return step == FileStep::Open ? InvalidName : InvalidParameter;
    case EILSEQ:
        return InvalidName;
    case EMFILE:
    case ENFILE:
        return TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
        return AccessDenied;
    case EROFS:
        return WriteProtect;
    case ENOSPC:
    case EDQUOT:
        return DiskFull;
    case EFBIG:
    case EOVERFLOW:
        return FileTooLarge;
    case EIO:
        return reading ? ReadFault : WriteFault;
    case ETXTBSY:
        return SharingViolation;
    case EAGAIN:
        // Opening without blocking meets another program's lease; reading and
        // writing meet its lock.
        return step == FileStep::Open ? SharingViolation : LockViolation;
    case EBUSY:
        return Busy;
    case ENXIO:
    case ENODEV:
        return NotReady;
    case ENOMEM:
        return NotEnoughMemory;
    case EBADF:
        return InvalidHandle;
    case EEXIST:
        return FileExists;
    case EPIPE:
        return BrokenPipe;
    // On Linux EOPNOTSUPP has the same value, so it lands here too; a case of its own would not
    // compile.
    case ENOTSUP:
        return NotSupported;
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case ECONNABORTED:
    case ECONNRESET:
    case ECONNREFUSED:
    case ENOTCONN:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ESTALE:
    case ENOLINK:
    case ECOMM:
    case EREMOTEIO:
        return NetworkError;
    default:
        // Tested before `reading`, which is also true for Open: an unlisted errno while opening
        // would otherwise be reported as ReadFault.
        if (step == FileStep::Open)
            return GeneralFailure;
        return reading ? ReadFault : WriteFault;
    }
}

QString EInOutError::messageForCode(int code)
{
    switch (code) {
    case IoCode::FileNotFound:
        return QStringLiteral("File not found");
    case IoCode::PathNotFound:
        return QStringLiteral("Invalid filename");
    case IoCode::TooManyOpenFiles:
        return QStringLiteral("Too many open files");
    case IoCode::AccessDenied:
        return QStringLiteral("File access denied");
    case IoCode::RtlBeyondEndOfFile:
        return QStringLiteral("Read beyond end of file");
    case IoCode::RtlDiskFull:
        return QStringLiteral("Disk full");
    case IoCode::RtlInvalidNumericInput:
        return QStringLiteral("Invalid numeric input");
    default:
        // A code without a text of its own still shows its number, so the user can report it.
        return QStringLiteral("I/O error %1").arg(code);
    }
}

// The index is shown as given, negative ones too: -1 ends the message in "(-1)".
EListError::EListError(qint64 index)
    : Exception(QStringLiteral("List index out of bounds (%1)").arg(index))
{
}

QString errorBoxText(const QString &message)
{
    // The empty test must come first, since back() needs a character. 0x2E is the full stop
    // itself; space, "!" and ")" lie below it. So "List index out of bounds (5)" stays as it is,
    // while "File not found" gains a full stop, as does a message ending in a digit or "?" (0x3F).
    if (message.isEmpty() || message.back().unicode() <= 0x2E)
        return message;
    return message + QLatin1Char('.');
}

} // namespace pelmik
