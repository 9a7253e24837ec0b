// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where the program and Qt may keep temporary files. TMPDIR names the folder
// when it is fit for them; else the system's own folder is used. Qt takes a
// TMPDIR that names a missing folder for the empty path and would then make
// its folders in "/"; and root must not start, or keep files in, a folder
// that another user can swap under it.
#pragma once

#include <QString>

namespace pelmik
{

// The folder exists and this user can make files in it; for root it is also
// root's own, and no other user can write to it unless the sticky bit stops
// them from renaming or removing what root made there.
bool isSafeFolder(const QString &folder);

// Takes TMPDIR out of the environment when it names no safe folder, for this
// process and those it starts. Called first thing in main, before anything
// asks Qt for the temporary folder.
void dropUnsafeTemporaryFolder();

} // namespace pelmik
