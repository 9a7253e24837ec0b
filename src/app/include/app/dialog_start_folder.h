// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where a file dialog starts when nothing was chosen in it yet: the user's
// documents folder when there is one, else the home folder. Qt's dialog would
// start in the working folder, which for a program started from the desktop's
// menu is "/". Once a name was chosen, the dialog starts at that name.
#pragma once

#include <QString>

namespace pelmik
{

QString dialogStartFolder();

} // namespace pelmik
