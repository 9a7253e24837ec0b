// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Whether the browser engine can start. Qt WebEngine ends the program on the
// spot when it cannot find or start its helper process, so the program looks
// for the helper the way the engine does before it makes the window.
#pragma once

namespace pelmik
{

// Throws Exception, with a message for the user, when the helper process is
// neither where the environment's override names nor in Qt's executables
// folder or the program's own folder, or when the first one found cannot be
// run (not executable, or on a file system mounted noexec).
void requireWebEngine();

} // namespace pelmik
