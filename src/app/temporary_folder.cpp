// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/temporary_folder.h"

#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmik
{

bool isSafeFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(folder);
    struct stat info = {};
    if (::stat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        ::access(path.constData(), W_OK | X_OK) != 0)
        return false;
    if (::geteuid() != 0)
        return true;
    const bool othersMayWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return info.st_uid == 0 && (!othersMayWrite || (info.st_mode & S_ISVTX) != 0);
}

void dropUnsafeTemporaryFolder()
{
    if (qEnvironmentVariableIsSet("TMPDIR") && !isSafeFolder(qEnvironmentVariable("TMPDIR")))
        qunsetenv("TMPDIR");
}

} // namespace pelmik
