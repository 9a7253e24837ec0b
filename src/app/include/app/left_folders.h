// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The folders the program makes for itself (temporary settings, the engine
// helper's copy, root's private temporary folder) go when it ends, unless a
// kill or a second signal ends it first. Their names carry the process id of
// the program that made them, so that a later start can tell whose they are
// and remove those whose program is gone.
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
// this user may not look at counts as running it.
bool runsThisProgram(pid_t pid);

// Removes, in each folder given, the program's folders that this user owns
// and whose program is gone. A folder of a program still running is never
// touched, nor anything of another user's; empty entries are skipped.
void removeLeftFolders(const QStringList &bases);

} // namespace pelmik
