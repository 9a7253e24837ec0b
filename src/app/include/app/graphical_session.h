// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Started where there is no display (a text console, ssh without X
// forwarding, a cron job), Qt's platform plugin would find none and abort
// the program with a core. The program says why in one line instead, before
// anything is made, and ends with the exit code of a failed start.
#pragma once

#include <optional>

namespace pelmik
{

// 1 when the program cannot show its window, after the line on the error
// output; nullopt when it may go on. A platform set in QT_QPA_PLATFORM that
// needs no display (offscreen, say) lets it go on.
std::optional<int> refuseWithoutGraphicalSession(const char *argv0);

} // namespace pelmik
