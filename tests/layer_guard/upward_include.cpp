// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Compiled with the include roots of the link list only. The automatic run
// sits two layers above it, so this include must not be found: the test
// layer_guard builds this file and expects exactly that compile error.
#include "check/auto_run.h"
