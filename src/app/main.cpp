// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/app_icon.h"
#include "app/command_line.h"
#include "app/desktop_browser.h"
#include "app/engine_check.h"
#include "app/graphical_session.h"
#include "app/no_traces.h"
#include "app/qt_translations.h"
#include "app/quiet_terminal.h"
#include "app/quit_on_signal.h"
#include "app/session_bus.h"
#include "app/start_up.h"
#include "app/unit1.h"
#include "app/web_engine_arguments.h"

#include <QApplication>

using namespace pelmik;

namespace
{

int run(int argc, char *argv[])
{
    // Declared first so that it is destroyed last, after the application and the browser object.
    const NoTraces noTraces;
    keepTerminalQuiet();
    drawBrowserViewInSoftware();
    // QApplication keeps references to argc and argv, so the object that supplies them must
    // outlive it.
    WebEngineArguments arguments(argc, argv);
    QApplication app(arguments.argc(), arguments.argv());
    installQtTranslations(app);
    app.setWindowIcon(applicationIcon());
    installFontSubstitutes();
    quitOnTerminationSignals(app);
    const DesktopBrowser browser;

    // An Exception or std::exception thrown in here is caught by runApplication(), which reports
    // it and returns 1. The folder check comes first, before the engine and the form are tried.
    return runApplication(app, [&noTraces] {
        noTraces.requireTemporaryFolder();
        requireWebEngine();
        auto form = std::make_unique<TForm1>();
        noTraces.engineStarted();
        return form;
    });
}

} // namespace

int main(int argc, char *argv[])
{
    // Before anything needs a display.
    if (const std::optional<int> answered = answerCommandLine(argc, argv))
        return *answered;
    if (const std::optional<int> refused =
            refuseWithoutGraphicalSession(argc > 0 ? argv[0] : nullptr))
        return *refused;
    keepStartingEnvironment();
    keepSessionBusFromAutolaunching();
    // A signal caught from here on leaves its byte in the socket until run() installs the watcher.
    takeTerminationSignals();
    const int exitCode = run(argc, argv);
    // By now run() has destroyed its objects. Raising the signal any earlier would end the process
    // before their destructors removed the temporary folders.
    endAsSignalled();
    return exitCode;
}
