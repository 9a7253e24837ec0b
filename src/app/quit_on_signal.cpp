// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/quit_on_signal.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <iterator>
#include <sys/socket.h>
#include <unistd.h>

namespace pelmik
{

namespace
{

constexpr int terminationSignals[] = {SIGTERM, SIGHUP, SIGINT};

int signalSocket[2] = {-1, -1};
// Which of terminationSignals the program took over; set before any handler
// is installed and only read after.
bool caught[std::size(terminationSignals)] = {};
volatile sig_atomic_t firstReceived = 0;

// A signal handler may call almost nothing, Qt least of all: it writes one
// byte, and the event loop, which watches the other end, does the rest. Qt
// offers no class for this; its documentation shows this same pattern.
void onSignal(int signal)
{
    const int savedErrno = errno;
    if (firstReceived == 0)
        firstReceived = signal;
    // The event loop may be held up to a minute by a fetch; a second signal
    // must not wait for it, so from now on the default action ends the
    // program on the spot.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (std::size_t i = 0; i < std::size(terminationSignals); ++i)
        if (caught[i])
            ::sigaction(terminationSignals[i], &fallback, nullptr);
    // The socket does not block: a handler stuck on a full buffer would hold
    // up the thread it interrupted.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalSocket[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

void quitOnTerminationSignals(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSocket) != 0)
        return; // the signals keep their default action
    auto *notifier = new QSocketNotifier(signalSocket[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        char byte;
        [[maybe_unused]] const ssize_t read = ::read(signalSocket[1], &byte, 1);
        notifier->setEnabled(false);
        // Ends every event loop, a modal box's too.
        QCoreApplication::quit();
    });

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(terminationSignals); ++i) {
        struct sigaction inherited = {};
        if (::sigaction(terminationSignals[i], nullptr, &inherited) != 0)
            continue;
        // Ignored by whoever started the program (nohup, a shell's
        // background job): the program is meant to outlive it.
        if (inherited.sa_handler == SIG_IGN)
            continue;
        caught[i] = true;
        ::sigaction(terminationSignals[i], &action, nullptr);
    }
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
