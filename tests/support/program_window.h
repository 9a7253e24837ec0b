// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's own binary on the X display, driven as a user drives it:
// its main window, its file dialogs, and the browser engine's helpers it
// starts.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

namespace pelmik
{

// The main window's caption, as a pattern for XDisplay::waitForWindow().
QString mainWindowTitle();

// The main window as it is now: Qt makes the window anew once the browser
// view's OpenGL surface joins it, so an earlier id may be gone.
quint32 mainWindowNow();

// Does the action again until the condition holds. A click that comes while
// Qt makes the window anew, or keys that come while a dialog is still taking
// the focus, are lost now and then; a user would simply do it again.
bool untilDone(const std::function<bool()> &act, const std::function<bool()> &done, int timeoutMs);

// The button at that place of the main window opens a file dialog; the name
// is typed there.
bool nameThroughDialog(QPoint button, const QString &name);
// "Загрузить URLs" opens the file dialog; the name typed there is loaded.
bool loadThroughDialog(const QString &links);

// The process ids of the program's children, as the kernel lists them for
// each of its threads.
QList<QByteArray> childProcesses(qint64 program);
// The files the engine's helper processes, children of the program, were
// started from; empty while there are none.
QStringList helperPrograms(qint64 program);

} // namespace pelmik
