// The program's icon, drawn in code: the window's icon at run time, and the
// PNG files that installing puts into the icon theme, rendered from the same
// drawing at build time.
#pragma once

#include <QIcon>

QIcon applicationIcon();
