// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/temporary_folder.h"

#include <QFile>
#include <QList>
#include <QStringList>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmik
{

namespace
{

// Write access to a folder lets others rename or delete its entries, unless the sticky bit limits
// that to the owners. So mode 0777 gives true, while 1777 and 0755 give false.
bool othersMayReplaceEntries(const struct stat &info)
{
    const bool othersMayWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return othersMayWrite && (info.st_mode & S_ISVTX) == 0;
}

// Each folder from "/" down to the path itself (which realpath() made free of
// links) is root's and cannot have its entries replaced by others.
bool wholeWayIsRoots(const QByteArray &path)
{
    QList<QByteArray> way{QByteArrayLiteral("/")};
    // For "/run/user/0" this adds "/run" and "/run/user"; the full path follows below, unless it
    // is "/", which already opens the list.
    for (qsizetype end = path.indexOf('/', 1); end != -1; end = path.indexOf('/', end + 1))
        way << path.left(end);
    if (path != "/")
        way << path;
    for (const QByteArray &folder : way) {
        struct stat info = {};
        if (::lstat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != 0 ||
            othersMayReplaceEntries(info))
            return false;
    }
    return true;
}

} // namespace

// Gives the folder's path with links resolved, or an empty string if it is missing, not writable
// or open to tampering by others. Callers should use the result, not the name they passed in.
QString checkedFolder(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    char *resolved = ::realpath(QFile::encodeName(folder).constData(), nullptr);
    if (!resolved)
        return {};
    const QByteArray path(resolved);
    std::free(resolved);

    struct stat info = {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        ::access(path.constData(), W_OK | X_OK) != 0)
        return {};
    const uid_t user = ::geteuid();
    // Root needs every parent checked as well. Other users need only the folder itself to be
    // theirs or root's, with entries that others cannot replace.
    if (user == 0) {
        if (!wholeWayIsRoots(path))
            return {};
    } else if ((info.st_uid != user && info.st_uid != 0) || othersMayReplaceEntries(info)) {
        return {};
    }
    return QFile::decodeName(path);
}

QString checkedRuntimeFolder()
{
    const uid_t user = ::geteuid();
    QStringList candidates{QStringLiteral("/run/user/%1").arg(user)};
    // The environment's folder is tried before the standard one.
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        candidates.prepend(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    for (const QString &candidate : candidates) {
        const QString folder = checkedFolder(candidate);
        struct stat info = {};
        // Stricter than checkedFolder(): the user must own the folder, and group and others must
        // have no access, so 0700 passes and 0750 does not.
        if (!folder.isEmpty() && ::lstat(QFile::encodeName(folder).constData(), &info) == 0 &&
            info.st_uid == user && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0)
            return folder;
    }
    return {};
}

QString checkedTemporaryFolder()
{
    QString folder = checkedFolder(qEnvironmentVariable("TMPDIR"));
    if (folder.isEmpty())
        folder = checkedFolder(QStringLiteral("/tmp"));
    // Root gets an empty result here instead, and NoTraces then tries to make a private folder
    // under /run.
    if (folder.isEmpty() && ::geteuid() != 0)
        folder = checkedRuntimeFolder();
    return folder;
}

} // namespace pelmik
