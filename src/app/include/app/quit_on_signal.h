// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A session that ends (logout, shutdown) sends the program SIGTERM or
// SIGHUP, and a terminal's Ctrl+C SIGINT. By default each kills it on the
// spot, and the temporary folder that holds the dialogs' settings and, for
// root, the engine helper's copy stays behind. Here the first such signal
// ends the event loop instead, so the program ends as when the user closes
// the window, without the window's question about marks not exported: the
// window and the temporary folder go. The same signal again kills it at
// once, for the first can wait behind a fetch that holds the window; the
// other two, which an ending session sends together with the first, change
// nothing. A folder a kill leaves is removed at a later start (NoTraces).
//
// A signal that the program was started with ignored (nohup's SIGHUP, a
// shell's background SIGINT) stays ignored: the user asked for the program
// to outlive the terminal.
#pragma once

class QCoreApplication;

namespace pelmik
{

// Installs the handlers: called first thing in main, before anything is made
// on disk, so that no signal finds the program with a folder it would leave.
void takeTerminationSignals();

// Hands the signals that came, and those to come, to the event loop.
void quitOnTerminationSignals(QCoreApplication &app);

// Whether a termination signal has come.
bool terminationSignalled();

// Called last, once everything the program made is gone: after a signal the
// program ends by that same signal, so its parent (a shell, a script, the
// session) sees that it was stopped rather than that it finished.
void endAsSignalled();

} // namespace pelmik
