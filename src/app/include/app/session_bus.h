// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Qt's accessibility bridge asks the session bus where the accessibility bus
// is. Without DBUS_SESSION_BUS_ADDRESS, libdbus looks for the user's bus at
// $XDG_RUNTIME_DIR/bus and, failing that, autolaunches one through
// dbus-launch: a dbus-daemon that outlives the program, bound to the X
// display, with its address written to ~/.dbus/session-bus/ in the user's
// home. dbus-launch(1) says how to avoid that: any address but the default
// "autolaunch:" makes none. So the program names the user's bus where libdbus
// would find one, and otherwise an address no bus has, "disabled:". A session
// with a bus keeps its screen reader; without one there is no screen reader
// to talk to, and Qt and the browser engine run without the bus.
//
// Called before QApplication, and before the program gives itself a runtime
// folder of its own (no_traces.h). The programs the window starts get the
// environment the program was started with (desktop_browser.h).
#pragma once

namespace pelmik
{

void keepSessionBusFromAutolaunching();

} // namespace pelmik
