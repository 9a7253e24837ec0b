// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's own argument list, as QApplication is to get it, with the
// browser engine's switches after "--webEngineArgs", Qt's way of handing
// them to Chromium:
// - Chromium refuses to run as root with its sandbox on: the sandbox is off
//   for a root user only;
// - Chromium's log, which writes its errors on the terminal (a certificate
//   the view refuses, say), is kept to what ends the engine, unless
//   QT_LOGGING_RULES or QT_LOGGING_CONF ask for messages.
// Unlike an environment variable, an argument does not reach the processes
// the program starts, such as the desktop's browser that a link label opens.
// Only when QTWEBENGINE_CHROMIUM_FLAGS is set, whose switches then replace
// the argument list, do the switches join them there, each unless the
// variable gives it already.
#pragma once

#include <vector>

namespace pelmik
{

class WebEngineArguments
{
public:
    WebEngineArguments(int argc, char **argv);
    WebEngineArguments(const WebEngineArguments &) = delete;
    WebEngineArguments &operator=(const WebEngineArguments &) = delete;

    // QApplication keeps both; this object must outlive it.
    int &argc() { return m_argc; }
    char **argv() { return m_argv.data(); }

private:
    std::vector<char *> m_argv;
    int m_argc;
};

} // namespace pelmik
