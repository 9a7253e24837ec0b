// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The advertiser's logo in the advertisement panel, drawn rather than stored
// so that the program ships no picture file.
#pragma once

#include <QImage>

namespace pelmik
{

// A 36 x 40 true-colour picture; the panel shows its top-left 33 x 33.
QImage advertLogo();

} // namespace pelmik
