// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A real window manager (openbox) on the test's X display, for tests where
// focus and activation must be the desktop's: which window gets the keys
// when a box closes, and whether a click reaches a window at all. Started
// with a home of its own, stopped by its pid when the object goes.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace pelmik
{

class WindowManager
{
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

    // Empty once the manager runs and has taken the display; else why not.
    QString error() const { return m_error; }

private:
    QTemporaryDir m_home;
    QProcess m_process;
    QString m_error;
};

} // namespace pelmik
