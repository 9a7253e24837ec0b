// Failures of the program. Every failure a handler can meet is an Exception
// carrying the message the user sees; handlers catch Exception at their
// boundary and hand the message to the error box, so none crosses Qt's event
// loop. The class names follow the names the program's documentation uses
// (EConvertError, EInOutError, EListError), not the house's naming.
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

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

// A file that cannot be opened, read, created or written. The code is the
// run-time library's file error code (2 "File not found", ...).
class EInOutError : public Exception
{
public:
    explicit EInOutError(int code);
    int errorCode() const noexcept { return m_code; }

    // The run-time code for an errno value (ENOENT -> 2, EACCES -> 5, ...).
    static int codeFromErrno(int err);
    static EInOutError fromErrno(int err) { return EInOutError(codeFromErrno(err)); }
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
