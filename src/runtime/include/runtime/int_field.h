// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The integer fields of the window (delays, proxy port) are read with the
// run-time library's conversion rules, not with QString::toInt: leading blanks
// only, one sign, decimal within 32 bits or hexadecimal after "$", "x", "X",
// "0x", "0X" taken as a 32-bit pattern.
#pragma once

#include <QString>
#include <QtGlobal>

namespace pelmik
{

// Throws EConvertError "'<text>' is not a valid integer value".
qint32 StrToInt(const QString &text);

} // namespace pelmik
