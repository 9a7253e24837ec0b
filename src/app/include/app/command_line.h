// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's command line. The window takes no argument; "--help" and
// "--version" answer on the terminal, and anything else is refused with one
// line on the error output. Both end the program before Qt or the browser
// engine start, so they need no display.
// Qt's and the browser engine's own options ("-platform",
// "--webEngineArgs") are refused too: the engine takes its switches from
// QTWEBENGINE_CHROMIUM_FLAGS, as the tests do to point the view at a
// loopback proxy.
#pragma once

#include <optional>

namespace pelmik
{

// The exit code when the command line is answered here (0 for --help and
// --version, 2 for an argument the program does not take); nullopt when the
// window is to start.
std::optional<int> answerCommandLine(int argc, char **argv);

} // namespace pelmik
