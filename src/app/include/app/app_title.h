// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The application title labels every message box. It is not the window's
// caption: it is the executable's file name without folder and without
// anything from its first "." on, every character after the first in lower
// case.
#pragma once

#include <QString>

namespace pelmik
{

QString applicationTitleFor(const QString &executablePath);

// The title of the running program (from QCoreApplication's file path).
QString applicationTitle();

} // namespace pelmik
