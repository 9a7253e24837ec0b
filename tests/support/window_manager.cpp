// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/window_manager.h"

#include "support/x_display.h"

#include <QDeadlineTimer>
#include <QThread>
#include <csignal>
#include <cstring>
#include <sys/prctl.h>
#include <xcb/xcb.h>

namespace pelmik
{

namespace
{

// Whether a manager holds the screen's manager selection. The X server lets
// the selection go when its owner ends.
bool selectionHeld(xcb_connection_t *connection)
{
    xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, XDisplay::atom(connection, "WM_S0")),
        nullptr);
    const bool held = owner && owner->owner != XCB_WINDOW_NONE;
    free(owner);
    return held;
}

// Whether the manager has finished starting: it then names a window of its
// own on the root window. A manager that ended leaves the name behind, but
// not the window.
bool checkWindowAlive(xcb_connection_t *connection)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_get_property_reply_t *property = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, root,
                         XDisplay::atom(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0,
                         1),
        nullptr);
    xcb_window_t check = XCB_WINDOW_NONE;
    if (property && xcb_get_property_value_length(property) == sizeof(xcb_window_t))
        check = *static_cast<xcb_window_t *>(xcb_get_property_value(property));
    free(property);
    if (check == XCB_WINDOW_NONE)
        return false;
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, check), nullptr);
    free(attributes);
    return attributes != nullptr;
}

enum class Manager { None, Starting, Ready };

Manager managerState()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    Manager state = Manager::None;
    if (!xcb_connection_has_error(connection) && selectionHeld(connection))
        state = checkWindowAlive(connection) ? Manager::Ready : Manager::Starting;
    xcb_disconnect(connection);
    return state;
}

} // namespace

WindowManager::WindowManager()
{
    if (managerState() != Manager::None) {
        m_error = QStringLiteral("another window manager runs on the display");
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test killed by its time-out must not leave the manager on the
    // display for the tests after it.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("openbox did not start: ") + m_process.errorString();
        return;
    }
    const QDeadlineTimer deadline(10000);
    while (managerState() != Manager::Ready) {
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning) {
            m_error = QStringLiteral("openbox did not take the display");
            return;
        }
        QThread::msleep(50);
    }
}

WindowManager::~WindowManager()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate(); // SIGTERM to its pid
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

} // namespace pelmik
