// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The folders the program makes for itself (temporary settings, the engine
// helper's copy, root's private temporary folder) go when it ends, unless a
// kill or a second signal ends it first. Each holds a lock file that the
// program keeps locked while it runs, so that a later start can tell which
// are left over and remove them; a folder of another machine's program on a
// shared file system, or of one in another PID namespace, is as locked as
// one of this machine's. Their names also carry the process id of the
// program that made them, which is all there is to go by for a folder an
// older version made without a lock.
#pragma once

#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace pelmik
{

// The QTemporaryDir template "<base>/pelmik-<kind>-<this process id>-XXXXXX".
QString folderTemplate(const QString &base, const char *kind);

// Whether the process with that id runs this program now: its executable
// has this program's file name. False only when that is known; a process
// this user may not look at counts as running it. What a folder without a
// lock is judged by.
bool runsThisProgram(pid_t pid);

// Locks folder, one of the program's, for as long as the process runs (a
// folder removed before then leaves the lock on nothing). A folder that
// cannot be locked is left as an older version's would be.
void lockFolder(const QString &folder);

// Removes, in each folder given, the program's folders that this user owns
// and whose program is gone: those whose lock this process can take, and of
// those without a lock file, the ones whose process id no process running
// this program has. A folder of a program still running is never touched,
// nor this process's own, nor anything of another user's; empty entries are
// skipped.
void removeLeftFolders(const QStringList &bases);

} // namespace pelmik
