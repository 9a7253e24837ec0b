// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/x_display.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <xcb/xcb.h>

namespace pelmik
{

namespace
{

// Window searches, focus and input go through the xdotool program, run once per call and waited
// for, while atoms and the close request go to the X server over xcb. Nothing is kept between
// calls: the caller carries a window id from a search to the focus, click or close that uses it.
// Typed text and keys name no window and land wherever the focus is, so the focus has to be set
// first.
bool xdotool(const QStringList &args, QByteArray *out = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), args);
    // False also when the program could not be started; out is then left as it was.
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    // Filled before the exit code is judged, so a failed run still hands over what it printed.
    if (out)
        *out = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

quint32 XDisplay::atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

QList<quint32> XDisplay::windows(const QString &titlePattern)
{
    QByteArray out;
    // xdotool answers 1 when nothing matches.
    xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
             titlePattern},
            &out);
    QList<quint32> ids;
    // "12\n34\n" splits into "12", "34" and an empty piece, which would otherwise become id 0, the
    // value waitForWindow() returns for no window.
    for (const QByteArray &line : out.split('\n')) {
        if (!line.trimmed().isEmpty())
            ids << line.trimmed().toUInt();
    }
    return ids;
}

quint32 XDisplay::waitForWindow(const QString &titlePattern, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Searches at least once, even with a timeout of 0.
    do {
        const QList<quint32> found = windows(titlePattern);
        if (!found.isEmpty())
            return found.first();
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return 0;
}

bool XDisplay::focus(quint32 window)
{
    return xdotool(
        {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)});
}

bool XDisplay::click(quint32 window, QPoint at)
{
    // No --sync: it waits for ever when the pointer is already there.
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"),
                    QString::number(window), QString::number(at.x()), QString::number(at.y()),
                    QStringLiteral("click"), QStringLiteral("1")});
}

// At 20 ms a key, about 500 characters use up the 10 s that xdotool() allows.
bool XDisplay::type(const QString &text)
{
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

bool XDisplay::key(const QString &keys)
{
    return xdotool({QStringLiteral("key"), keys});
}

quint32 XDisplay::activeWindow()
{
    QByteArray out;
    if (!xdotool({QStringLiteral("getactivewindow")}, &out))
        return 0;
    return out.trimmed().toUInt();
}

bool XDisplay::requestClose(quint32 window)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    // xcb_connect() returns an object even on failure, and that too must be released.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(connection, "WM_PROTOCOLS");
    event.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&event));
    // A round trip before leaving: a connection closed right after its last
    // request could lose that request, about one close in twenty here, and
    // the window then never heard it.
    xcb_get_input_focus_reply_t *reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    // Tells that the server got through the send, not that the window closed.
    const bool sent = reply != nullptr;
    free(reply);
    xcb_disconnect(connection);
    return sent;
}

} // namespace pelmik
