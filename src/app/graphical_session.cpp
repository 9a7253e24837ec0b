// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/graphical_session.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstdio>
#include <cstring>

namespace pelmik
{

namespace
{

bool isSet(const char *variable)
{
    return !qEnvironmentVariableIsEmpty(variable);
}

// The platforms that talk to a display server; Qt's default is one of them.
bool platformNeedsDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    return platform.isEmpty() || platform.startsWith("xcb") || platform.startsWith("wayland");
}

} // namespace

std::optional<int> refuseWithoutGraphicalSession(const char *argv0)
{
    if (isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || !platformNeedsDisplay())
        return std::nullopt;
    const char *slash = argv0 ? std::strrchr(argv0, '/') : nullptr;
    const char *name = slash ? slash + 1 : (argv0 && *argv0 ? argv0 : "pelmik");
    std::fprintf(stderr,
                 "%s: для работы Pelmik нужен графический сеанс, а не задана ни "
                 "переменная DISPLAY, ни WAYLAND_DISPLAY\n",
                 name);
    std::fflush(stderr);
    return 1;
}

} // namespace pelmik
