// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where the program and Qt may keep temporary files. TMPDIR names the folder
// when it is fit for them; else the system's /tmp when that is; else, for a
// user other than root, the user's own runtime folder. Qt takes a
// TMPDIR that names a missing folder for the empty path and would then make
// its folders in "/"; and no one may be able to swap the folder, or one on
// the way to it, under a program that keeps its files there (root runs the
// engine's helper from it). The path is resolved once, checked, and the
// resolved path is what the program and its engine's helpers use, so a
// symbolic link changed later leads nowhere new.
#pragma once

#include <QString>

namespace pelmik
{

// The folder's real path when it exists and this user can make files in it,
// and when no other user can swap it:
// - for root, every folder on the way from "/" is root's, and none of them
//   is writable by others unless its sticky bit stops them from renaming or
//   removing what is not theirs;
// - for any other user, the folder itself is the user's or root's, and is
//   not writable by others without the sticky bit.
// Empty otherwise.
QString checkedFolder(const QString &folder);

inline bool isSafeFolder(const QString &folder)
{
    return !checkedFolder(folder).isEmpty();
}

// The user's own runtime folder, XDG_RUNTIME_DIR, else /run/user/UID: a
// checked folder of the user's that no one else may enter (mode 0700, as
// freedesktop.org's base directory rules ask). Empty when there is none.
QString checkedRuntimeFolder();

// The checked TMPDIR, else the checked /tmp; for a user other than root
// else the user's own runtime folder, emptied at logout, rather than a /tmp
// that others can swap; else empty. (Root has a private folder of its own
// under /run made for it, no_traces.h.)
QString checkedTemporaryFolder();

} // namespace pelmik
