#include "errors.h"

#include <cerrno>

Exception::Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

EInOutError::EInOutError(int code) : Exception(messageForCode(code)), m_code(code) {}

int EInOutError::codeFromErrno(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return 2;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return 5;
    case ENOSPC:
    case EDQUOT:
        return 112; // "disk full" as the operating system reports it
    case EBUSY:
    case ETXTBSY:
        return 32; // sharing violation
    default:
        return err;
    }
}

QString EInOutError::messageForCode(int code)
{
    switch (code) {
    case 2:
        return QStringLiteral("File not found");
    case 3:
        return QStringLiteral("Invalid filename");
    case 4:
        return QStringLiteral("Too many open files");
    case 5:
        return QStringLiteral("File access denied");
    case 100:
        return QStringLiteral("Read beyond end of file");
    case 101:
        return QStringLiteral("Disk full");
    case 106:
        return QStringLiteral("Invalid numeric input");
    default:
        return QStringLiteral("I/O error %1").arg(code);
    }
}

EListError::EListError(qint64 index)
    : Exception(QStringLiteral("List index out of bounds (%1)").arg(index))
{
}

QString errorBoxText(const QString &message)
{
    if (message.isEmpty() || message.back().unicode() <= 0x2E)
        return message;
    return message + QLatin1Char('.');
}
