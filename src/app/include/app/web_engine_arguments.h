// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Chromium refuses to run as root with its sandbox on. The program's own
// argument list, as QApplication is to get it: the engine's part after
// "--webEngineArgs" turns the sandbox off for a root user only. Unlike an
// environment variable, it does not reach the processes the program starts,
// such as the desktop's browser that a link label opens. Only when the user
// has given the engine switches in QTWEBENGINE_CHROMIUM_FLAGS, which then
// replace the argument list, does the switch join them there.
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
