// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/left_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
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

// The file in each of the program's folders that the program keeps locked
// while it runs.
constexpr char LockName[] = ".lock";

int openNoFollow(const QByteArray &name, int flags, mode_t mode = 0600)
{
    int fd;
    do
        fd = ::open(name.constData(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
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

void lockFolder(const QString &folder)
{
    const QByteArray lock = QFile::encodeName(folder + u'/' + QLatin1String(LockName));
    const QByteArray fresh = lock + "-new";
    // Locked before it has the name a sweep looks for, so that no sweep can
    // find the file unlocked and take the folder in between.
    const int fd = openNoFollow(fresh, O_RDWR | O_CREAT | O_EXCL);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(fresh.constData(), lock.constData()) != 0) {
        ::unlink(fresh.constData());
        ::close(fd);
        return;
    }
    // Left open until the process ends, whatever ends it: only then does
    // the kernel let go of the lock. Not inherited by the processes the
    // program starts (O_CLOEXEC): the engine's helpers end with the program,
    // and a desktop browser a link opened would hold the folders for as
    // long as it runs.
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
            // Ten digits can be more than a pid_t holds; such a number is no
            // process's, and must not be cut down to one that is.
            const qint64 number = match.captured(1).toLongLong();
            const bool isPid = number <= std::numeric_limits<pid_t>::max();
            if (isPid && pid_t(number) == ::getpid())
                continue;
            const QByteArray lock = QFile::encodeName(path + u'/' + QLatin1String(LockName));
            const int fd = openNoFollow(lock, O_RDONLY | O_NONBLOCK);
            if (fd >= 0) {
                // The process id in the name is no proof either way: a
                // program on another machine sharing the folder, or in
                // another PID namespace, has one that means nothing here.
                // The lock is held as long as the folder's program runs.
                if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
                    QDir(path).removeRecursively(); // links inside are removed, not followed
                ::close(fd);
                continue;
            }
            // A folder without its lock file, made by an older version that
            // took none (or by one this moment, before it locks): only the
            // process id in the name tells. Those left for ever would be worse
            // than the rare one taken from a program on another machine.
            if (errno != ENOENT || (isPid && runsThisProgram(pid_t(number))))
                continue;
            QDir(path).removeRecursively();
        }
    }
}

} // namespace pelmik
