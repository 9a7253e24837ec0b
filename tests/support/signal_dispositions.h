// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What another process does with a signal, as the kernel tells it.
#pragma once

#include <QtGlobal>

namespace pelmik
{

// Whether the process has a handler of its own for the signal.
bool catches(qint64 process, int signal);

} // namespace pelmik
