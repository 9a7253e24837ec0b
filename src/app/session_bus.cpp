// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/session_bus.h"

#include <QByteArray>
#include <QtGlobal>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmik
{

namespace
{

const char addressVariable[] = "DBUS_SESSION_BUS_ADDRESS";

// A path as a D-Bus address value: bytes outside the optionally-escaped set
// become %XX.
QByteArray escapedForAddress(const QByteArray &path)
{
    QByteArray escaped;
    for (const char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '/' || c == '.' ||
                           c == '\\' || c == '*';
        if (plain)
            escaped += c;
        else
            escaped += '%' + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
    }
    return escaped;
}

// The user's bus where libdbus looks for it: a socket of the user's at
// $XDG_RUNTIME_DIR/bus. Empty when there is none.
QByteArray usersBus()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return {};
    const QByteArray socket = runtime + "/bus";
    struct stat info = {};
    if (::lstat(socket.constData(), &info) != 0 || !S_ISSOCK(info.st_mode) ||
        info.st_uid != ::getuid())
        return {};
    return "unix:path=" + escapedForAddress(socket);
}

} // namespace

void keepSessionBusFromAutolaunching()
{
    if (!qEnvironmentVariableIsEmpty(addressVariable))
        return;
    const QByteArray bus = usersBus();
    qputenv(addressVariable, bus.isEmpty() ? QByteArrayLiteral("disabled:") : bus);
}

} // namespace pelmik
