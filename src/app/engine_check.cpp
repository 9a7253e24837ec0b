// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/engine_check.h"

#include "runtime/errors.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <sys/statvfs.h>
#include <unistd.h>

namespace pelmik
{

namespace
{

// Why the kernel will not start the file, in the user's words.
QString whyNotRunnable(const QString &file)
{
    const QByteArray path = QFile::encodeName(file);
    // Asked before access(), whose error text would not name the mount as the cause. When
    // statvfs() itself fails, the check falls through to access().
    struct statvfs system = {};
    if (::statvfs(path.constData(), &system) == 0 && (system.f_flag & ST_NOEXEC) != 0)
        return QStringLiteral("its file system is mounted noexec and lets no program run");
    if (::access(path.constData(), X_OK) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    // An empty reason means that neither check found an obstacle.
    return {};
}

} // namespace

// Builds the list of candidate paths, then lets the first one that is a file decide: it returns
// when that file can run and throws when it cannot, without trying the next place.
void requireWebEngine()
{
    const QString helper = QStringLiteral("QtWebEngineProcess");
    QStringList places;
    // An override is the only place the engine looks when it is set.
    const QString override = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    if (!override.isEmpty()) {
        places << override;
    } else {
        places << QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + u'/' + helper
               << QCoreApplication::applicationDirPath() + u'/' + helper;
    }
    for (const QString &place : places) {
        // A missing path and a folder are both passed over; only a regular file, or a link to one,
        // counts as found.
        if (!QFileInfo(place).isFile())
            continue;
        const QString reason = whyNotRunnable(place);
        if (reason.isEmpty())
            return;
        // One arg() call fills all three places at once, so a "%1" inside a path is not taken for
        // a placeholder.
        throw Exception(QStringLiteral("The web browser component cannot start: its helper "
                                       "program %1 cannot be run (%2: %3)")
                            .arg(helper, place, reason));
    }
    // Reached only when no candidate was a file, so the message lists each path tried.
    throw Exception(QStringLiteral("The web browser component cannot start: its helper "
                                   "program %1 was not found (looked for %2)")
                        .arg(helper, places.join(QStringLiteral(", "))));
}

} // namespace pelmik
