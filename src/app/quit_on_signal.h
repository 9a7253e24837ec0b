// A session that ends (logout, shutdown) sends the program SIGTERM or
// SIGHUP, and a terminal's Ctrl+C SIGINT. By default each kills it on the
// spot, and the temporary folder that holds the dialogs' settings and, for
// root, the engine helper's copy stays behind. Here such a signal quits the
// event loop instead, so the program ends as when the user closes the
// window: the window and the temporary folder go, the exit code is 0.
#pragma once

class QCoreApplication;

void quitOnTerminationSignals(QCoreApplication &app);
