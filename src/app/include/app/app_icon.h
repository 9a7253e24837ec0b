// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's icon, drawn in code: the window's icon at run time, and the
// PNG files that installing puts into the icon theme, rendered from the same
// drawing at build time.
#pragma once

#include <QIcon>
#include <QImage>

namespace pelmik
{

// The drawing at size x size pixels. At the window's own 32 pixels it is the
// classic 16-colour picture, pixel for pixel; larger sizes are drawn smooth.
QImage applicationIconImage(int size);

// The 32-pixel picture as the application's icon.
QIcon applicationIcon();

} // namespace pelmik
