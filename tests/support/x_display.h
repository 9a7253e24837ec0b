// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Driving a program's windows on the X display from a test, the way a user
// would: find a window by its title, click into it, type, and ask it to close
// as a window manager's close button does. Needs DISPLAY and xdotool.
#pragma once

#include <QList>
#include <QPoint>
#include <QString>

// The C library's own type: declared outside the program's namespace.
struct xcb_connection_t;

namespace pelmik
{

namespace XDisplay
{

// The X atom of that name on the connection, made when the server has none
// yet; XCB_ATOM_NONE when the server does not answer.
quint32 atom(xcb_connection_t *connection, const char *name);

// The visible top-level windows whose title matches the regular expression.
QList<quint32> windows(const QString &titlePattern);
// Waits up to timeoutMs for one such window; 0 when none came.
quint32 waitForWindow(const QString &titlePattern, int timeoutMs);

// Gives the window the keyboard focus (there is no window manager to do it).
bool focus(quint32 window);
bool click(quint32 window, QPoint at);
bool type(const QString &text);
bool key(const QString &keys);

// Sends WM_DELETE_WINDOW, which Qt answers by closing the window.
bool requestClose(quint32 window);

// The window a window manager has made active; 0 when none is.
quint32 activeWindow();

} // namespace XDisplay

} // namespace pelmik
