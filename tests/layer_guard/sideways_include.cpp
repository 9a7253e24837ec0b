// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Compiled with the include roots of the HTTP client only. The link list sits
// beside it, on the same layer below the checks, so this include must not be
// found: the test layer_guard_sideways builds this file and expects exactly
// that compile error.
#include "linklist/link_list.h"
