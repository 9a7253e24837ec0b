// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/web_engine_arguments.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QtGlobal>
#include <unistd.h>

namespace pelmik
{

namespace
{

char separator[] = "--webEngineArgs";
char noSandbox[] = "--no-sandbox";
// Chromium's own log: only what ends it. Its errors are the page's business
// (a certificate the view refuses, which the view's box reports) or notes
// nobody can act on.
char fatalOnly[] = "--log-level=3";

// The switch's name, without a value.
QByteArray switchName(const QByteArray &argument)
{
    const qsizetype equals = argument.indexOf('=');
    return equals < 0 ? argument : argument.first(equals);
}

// Whether the user asked for Qt's messages, and so for the engine's too.
bool messagesWanted()
{
    return qEnvironmentVariableIsSet("QT_LOGGING_RULES") ||
           qEnvironmentVariableIsSet("QT_LOGGING_CONF");
}

} // namespace

WebEngineArguments::WebEngineArguments(int argc, char **argv) : m_argv(argv, argv + argc)
{
    std::vector<char *> switches;
    if (geteuid() == 0)
        switches.push_back(noSandbox);
    if (!messagesWanted())
        switches.push_back(fatalOnly);

    // The engine takes its switches from QTWEBENGINE_CHROMIUM_FLAGS when
    // that is set, and ignores the argument list then; a switch the user
    // gave there is left as given.
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.isEmpty()) {
        QByteArrayList given;
        for (const QByteArray &flag : flags.split(' '))
            given << switchName(flag);
        QByteArray added = flags;
        for (const char *s : switches)
            if (!given.contains(switchName(s)))
                added += ' ' + QByteArray(s);
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", added);
    } else if (!switches.empty()) {
        // The command line holds no switch of the engine's: it refuses them.
        m_argv.push_back(separator);
        m_argv.insert(m_argv.end(), switches.begin(), switches.end());
    }
    m_argc = int(m_argv.size());
    m_argv.push_back(nullptr);
}

} // namespace pelmik
