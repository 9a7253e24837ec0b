// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A desktop program started from a terminal says nothing there while all is
// well. Qt's debug and info messages are turned off, the browser engine's
// report of its set-up at every start among them, and so are the messages of
// the page's scripts; Qt's warnings and worse still print. A developer turns
// them back on with Qt's own QT_LOGGING_RULES (for example
// "qt.webenginecontext.info=true", "js=true" or "*.debug=true"), whose rules
// take precedence over these. Called once at start-up, before QApplication.
#pragma once

namespace pelmik
{

void keepTerminalQuiet();

} // namespace pelmik
