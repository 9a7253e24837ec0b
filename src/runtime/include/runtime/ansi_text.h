// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's 8-bit texts are Windows-1251. This is the one way a text the
// user typed becomes such bytes where the bytes themselves go out (the proxy
// credentials): each character that the code page holds becomes its byte, and
// every other character becomes "?", as the system's own conversion writes it.
#pragma once

#include <QByteArray>
#include <QString>

namespace pelmik
{

QByteArray ansiText(const QString &text);

} // namespace pelmik
