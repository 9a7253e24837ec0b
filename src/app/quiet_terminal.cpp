// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/quiet_terminal.h"

#include <QLoggingCategory>

namespace pelmik
{

void keepTerminalQuiet()
{
    // "js" carries the console messages of the page in the browser view: the
    // search service's own scripts, not the program's.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\njs=false"));
}

} // namespace pelmik
