// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/quiet_terminal.h"

#include <QLoggingCategory>

namespace pelmik
{

void keepTerminalQuiet()
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
}

} // namespace pelmik
