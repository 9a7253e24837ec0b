// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/web_engine_arguments.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QtGlobal>
#include <algorithm>
#include <unistd.h>

namespace pelmik
{

WebEngineArguments::WebEngineArguments(int argc, char **argv) : m_argv(argv, argv + argc)
{
    static char separator[] = "--webEngineArgs";
    static char noSandbox[] = "--no-sandbox";
    if (geteuid() == 0) {
        // The engine takes its switches from QTWEBENGINE_CHROMIUM_FLAGS when
        // that is set, and ignores the argument list then.
        const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.isEmpty()) {
            if (!flags.split(' ').contains(noSandbox))
                qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + ' ' + noSandbox);
        } else {
            if (std::find_if(m_argv.begin(), m_argv.end(), [](const char *a) {
                    return qstrcmp(a, separator) == 0;
                }) == m_argv.end())
                m_argv.push_back(separator);
            m_argv.push_back(noSandbox);
        }
    }
    m_argc = int(m_argv.size());
    m_argv.push_back(nullptr);
}

} // namespace pelmik
