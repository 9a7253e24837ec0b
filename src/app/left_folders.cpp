// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/left_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmik
{

namespace
{

const QRegularExpression &folderName()
{
    static const QRegularExpression name(
        QStringLiteral("^pelmik-(?:settings|engine|tmp)-([1-9][0-9]{0,9})-[A-Za-z0-9]{6}$"));
    return name;
}

// The file name of a process's executable, without the mark the kernel adds
// once the file has been replaced (an upgrade while the program runs). Empty
// with errno set when it cannot be read.
QString executableName(const QString &process)
{
    const QByteArray link = QFile::encodeName(QStringLiteral("/proc/%1/exe").arg(process));
    char target[4096];
    const ssize_t size = ::readlink(link.constData(), target, sizeof target - 1);
    if (size <= 0)
        return {};
    QString path = QFile::decodeName(QByteArray(target, size));
    if (path.endsWith(QStringLiteral(" (deleted)")))
        path.chop(10);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

QString folderTemplate(const QString &base, const char *kind)
{
    return QStringLiteral("%1/pelmik-%2-%3-XXXXXX")
        .arg(base, QLatin1String(kind))
        .arg(qint64(::getpid()));
}

bool runsThisProgram(pid_t pid)
{
    if (pid == ::getpid())
        return true;
    const QString own = executableName(QStringLiteral("self"));
    if (own.isEmpty())
        return true; // no /proc: nothing can be known
    errno = 0;
    const QString theirs = executableName(QString::number(pid));
    if (theirs.isEmpty())
        return errno != ENOENT; // gone, or one that may not be looked at
    return theirs == own;
}

void removeLeftFolders(const QStringList &bases)
{
    const uid_t user = ::geteuid();
    for (const QString &base : bases) {
        if (base.isEmpty())
            continue;
        const QStringList names =
            QDir(base).entryList({QStringLiteral("pelmik-*")}, QDir::Dirs | QDir::Hidden);
        for (const QString &name : names) {
            const QRegularExpressionMatch match = folderName().match(name);
            if (!match.hasMatch())
                continue;
            const QString path = base + u'/' + name;
            // Not through a link, and only the user's own: in a shared folder
            // anyone can make a folder of that name.
            struct stat info = {};
            if (::lstat(QFile::encodeName(path).constData(), &info) != 0 ||
                !S_ISDIR(info.st_mode) || info.st_uid != user)
                continue;
            if (runsThisProgram(pid_t(match.captured(1).toLongLong())))
                continue;
            // Links inside are removed, not followed.
            QDir(path).removeRecursively();
        }
    }
}

} // namespace pelmik
