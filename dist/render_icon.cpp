// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Build-time tool: writes the program's icon as a PNG file of the given size,
// from the same drawing the window uses, for the icon theme.
//     render_icon 48 out/48x48/apps/ru.pelmik.Pelmik.png

#include "app/app_icon.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

using namespace pelmik;

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: render_icon SIZE FILE.png\n");
        return 2;
    }
    bool ok = false;
    const int size = QByteArray(argv[1]).toInt(&ok);
    if (!ok || size <= 0) {
        std::fprintf(stderr, "render_icon: bad size %s\n", argv[1]);
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (!applicationIconImage(size).save(file, "PNG")) {
        std::fprintf(stderr, "render_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
