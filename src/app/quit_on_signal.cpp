// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/quit_on_signal.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace pelmik
{

namespace
{

constexpr int terminationSignals[] = {SIGTERM, SIGHUP, SIGINT};

int signalSocket[2] = {-1, -1};
volatile sig_atomic_t firstReceived = 0;

// A signal handler may call almost nothing, Qt least of all: it writes one
// byte, and the event loop, which watches the other end, does the rest. Qt
// offers no class for this; its documentation shows this same pattern.
//
// The handler runs with the other two signals blocked (sa_mask), so that two
// of them arriving together cannot both take the first place.
void onSignal(int signal)
{
    if (firstReceived != 0)
        return; // another way of asking for the end that is already coming
    const int savedErrno = errno;
    firstReceived = signal;
    // The event loop may be held up to a minute by a fetch; the same signal
    // again must not wait for it, so from now on its default action ends the
    // program on the spot. The other two stay caught and change nothing: a
    // session that ends sends SIGHUP and SIGTERM together.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    // The socket does not block: a handler stuck on a full buffer would hold
    // up the thread it interrupted.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalSocket[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

void takeTerminationSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSocket) != 0)
        return; // the signals keep their default action

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : terminationSignals)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (const int signal : terminationSignals) {
        struct sigaction inherited = {};
        if (::sigaction(signal, nullptr, &inherited) != 0)
            continue;
        // Ignored by whoever started the program (nohup, a shell's
        // background job): the program is meant to outlive it.
        if (inherited.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

void quitOnTerminationSignals(QCoreApplication &app)
{
    if (signalSocket[1] < 0)
        return;
    // A signal that came before the event loop ran waits in the socket.
    auto *notifier = new QSocketNotifier(signalSocket[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        char byte;
        [[maybe_unused]] const ssize_t read = ::read(signalSocket[1], &byte, 1);
        notifier->setEnabled(false);
        // Ends every event loop, a modal box's too. Not quit(): that closes
        // the windows first, and the window would ask about its marks.
        QCoreApplication::exit(0);
    });
}

bool terminationSignalled()
{
    return firstReceived != 0;
}

void endAsSignalled()
{
    const int signal = firstReceived;
    if (signal == 0)
        return;
    ::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
}

} // namespace pelmik
