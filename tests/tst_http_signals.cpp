// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Signals that keep coming while a fetch waits, in its connect or for the
// answer: each one cuts the wait short, and the wait then goes on for what
// is left of it, so the fetch still fails at its time-out or its deadline,
// not at twice it, and never waits as long as signals keep coming.
//
// And Ctrl+C during a connect, with the program's own handling of it: this
// test runs itself as a child that installs that handling and fetches, as
// a run's tick does, from a host that never answers.
#include "app/quit_on_signal.h"
#include "http/http_client.h"
#include "support/client_fetch.h"
#include "support/scripted_server.h"
#include "support/signal_dispositions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QtTest>
#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace pelmik;

namespace
{

std::atomic<int> signalsTaken{0};

void takeSignal(int)
{
    signalsTaken.fetch_add(1, std::memory_order_relaxed);
}

// Sends the thread that made it SIGUSR1 every 20 ms for forMs, from a thread
// of its own. The handler has no SA_RESTART, so every call that a signal can
// interrupt is.
class SignalRain
{
public:
    explicit SignalRain(int forMs) : m_target(::pthread_self())
    {
        struct sigaction action = {};
        action.sa_handler = takeSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGUSR1, &action, &m_old);
        m_thread = std::thread([this, forMs] {
            QElapsedTimer clock;
            clock.start();
            while (!m_stop && clock.elapsed() < forMs) {
                ::pthread_kill(m_target, SIGUSR1);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~SignalRain()
    {
        m_stop = true;
        m_thread.join();
        ::sigaction(SIGUSR1, &m_old, nullptr);
    }
    SignalRain(const SignalRain &) = delete;
    SignalRain &operator=(const SignalRain &) = delete;

private:
    pthread_t m_target;
    struct sigaction m_old = {};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A loopback port whose listen queue is full: the kernel drops every new
// connection's SYN, so a connect to it waits, as for a host that does not
// answer.
class FullBacklog
{
public:
    FullBacklog()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof at;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&at), len) != 0 ||
            ::listen(m_listener, 0) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&at), &len) != 0)
            return;
        // Connections that are never accepted fill the queue; the first one
        // that does not complete shows it full.
        for (int i = 0; i < 16; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            m_fillers << fd;
            ::connect(fd, reinterpret_cast<sockaddr *>(&at), len);
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 300) == 0) {
                port = ntohs(at.sin_port);
                return;
            }
        }
    }
    ~FullBacklog()
    {
        for (const int fd : m_fillers)
            ::close(fd);
        ::close(m_listener);
    }
    FullBacklog(const FullBacklog &) = delete;
    FullBacklog &operator=(const FullBacklog &) = delete;

    quint16 port = 0; // 0 when the queue could not be filled

private:
    int m_listener = -1;
    QList<int> m_fillers;
};

const QString TimedOut = QStringLiteral("Socket Error # 10060\r\nConnection timed out.");

const char ChildSwitch[] = "--fetch-with-quit-on-signals";

// The child: the program's signal handling, then one fetch of url within
// deadlineMs; it says when it starts to fetch and how the fetch ended, then
// ends as the program does.
int fetchAsTheProgramDoes(int argc, char **argv)
{
    pelmik::takeTerminationSignals();
    QCoreApplication app(argc, argv);
    pelmik::quitOnTerminationSignals(app);
    HttpClient client;
    client.setFetchDeadline(QByteArray(argv[3]).toInt());
    std::printf("fetching\n");
    std::fflush(stdout);
    QElapsedTimer clock;
    clock.start();
    const Outcome o = fetch(client, argv[2]);
    std::printf("%lld ms: %s\n", static_cast<long long>(clock.elapsed()),
                qPrintable(QString(o.error).replace(QStringLiteral("\r\n"), QStringLiteral(" "))));
    std::fflush(stdout);
    // A signal taken during the fetch ends this loop at once.
    QTimer::singleShot(10000, &app, &QCoreApplication::quit);
    app.exec();
    pelmik::endAsSignalled();
    return 0;
}

} // namespace

class TestHttpSignals : public QObject
{
    Q_OBJECT

private slots:
    void waitsEndOnTime_data();
    void waitsEndOnTime();
    void ctrlCDuringConnect_data();
    void ctrlCDuringConnect();
};

void TestHttpSignals::waitsEndOnTime_data()
{
    QTest::addColumn<bool>("inConnect"); // else the server takes the request and holds
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<int>("deadlineMs");

    QTest::newRow("connect, the fetch's deadline") << true << 60000 << 1000;
    QTest::newRow("connect, the wait's time-out") << true << 1000 << 60000;
    QTest::newRow("answer awaited, the fetch's deadline") << false << 60000 << 1000;
    QTest::newRow("answer awaited, the wait's time-out") << false << 1000 << 60000;
}

void TestHttpSignals::waitsEndOnTime()
{
    QFETCH(bool, inConnect);
    QFETCH(int, timeoutMs);
    QFETCH(int, deadlineMs);
    const int limitMs = std::min(timeoutMs, deadlineMs);

    FullBacklog silent;
    ScriptedServer holding([](const ScriptedServer::Request &) { return Script().hold(); });
    QByteArray url = holding.url("/");
    if (inConnect) {
        if (silent.port == 0)
            QSKIP("the loopback listen queue could not be filled");
        url = "http://127.0.0.1:" + QByteArray::number(silent.port) + "/";
    }

    HttpClient client;
    client.setTimeout(timeoutMs);
    client.setFetchDeadline(deadlineMs);
    signalsTaken = 0;
    QElapsedTimer clock;
    Outcome o;
    {
        // The signals go on well past twice the limit: a wait that began
        // again after each would still be waiting when they stop.
        SignalRain rain(4 * limitMs);
        clock.start();
        o = fetch(client, url);
    }
    const qint64 tookMs = clock.elapsed();
    qInfo("failed after %lld ms with %d signals taken", tookMs, signalsTaken.load());
    QCOMPARE(o.error, TimedOut);
    QVERIFY2(signalsTaken > 10, "the signals did not reach the waiting thread");
    QVERIFY2(tookMs >= limitMs - 50, qPrintable(QString::number(tookMs)));
    QVERIFY2(tookMs < 2 * limitMs, qPrintable(QString::number(tookMs)));
    if (inConnect)
        QVERIFY(holding.requests().isEmpty());
    else
        QCOMPARE(holding.requests().size(), 1);
}

void TestHttpSignals::ctrlCDuringConnect_data()
{
    QTest::addColumn<int>("sigints"); // how many, each once the one before was taken
    QTest::addColumn<int>("deadlineMs");
    QTest::addColumn<int>("afterMs"); // into the connect's wait, the first one

    // The first one ends the program as closing the window does, once the
    // fetch is over: at its deadline, not a whole wait after the signal.
    QTest::newRow("one: the clean end at the fetch's deadline") << 1 << 2000 << 1500;
    // The second one ends it at once, whatever the fetch waits for.
    QTest::newRow("two: the end at once") << 2 << HttpClient::DefaultFetchDeadlineMs << 500;
}

void TestHttpSignals::ctrlCDuringConnect()
{
    QFETCH(int, sigints);
    QFETCH(int, deadlineMs);
    QFETCH(int, afterMs);

    FullBacklog silent;
    if (silent.port == 0)
        QSKIP("the loopback listen queue could not be filled");
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {ChildSwitch, "http://127.0.0.1:" + QString::number(silent.port) + "/",
                 QString::number(deadlineMs)});
    QVERIFY(child.waitForStarted(10000));
    QVERIFY(QTest::qWaitFor([&] { return child.canReadLine(); }, 10000));
    QCOMPARE(child.readLine(), QByteArray("fetching\n"));
    QTest::qWait(afterMs);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(catches(child.processId(), SIGINT));
    for (int i = 0; i < sigints; ++i) {
        QCOMPARE(::kill(pid_t(child.processId()), SIGINT), 0);
        // Two signals sent together would be delivered as one.
        QVERIFY2(QTest::qWaitFor([&] { return !catches(child.processId(), SIGINT); }, 5000),
                 "the signal was not taken");
    }
    const qint64 lastSignalMs = clock.elapsed();
    QVERIFY(child.waitForFinished(deadlineMs + 10000));
    const qint64 endedMs = clock.elapsed();
    const QByteArray said = child.readAll();
    qInfo("ended %lld ms after the first SIGINT, %lld ms after the last; the child said: %s",
          endedMs, endedMs - lastSignalMs, said.trimmed().constData());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit); // ended by the signal
    if (sigints == 1) {
        QVERIFY2(said.endsWith(": Socket Error # 10060 Connection timed out.\n"), said.constData());
        const qint64 fetchMs = said.left(said.indexOf(' ')).toLongLong();
        QVERIFY2(fetchMs >= deadlineMs - 50 && fetchMs < deadlineMs + deadlineMs / 2,
                 said.constData());
    } else {
        QVERIFY2(said.isEmpty(), said.constData());
        QVERIFY2(endedMs - lastSignalMs < 1000, qPrintable(QString::number(endedMs)));
    }
}

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], ChildSwitch) == 0)
        return fetchAsTheProgramDoes(argc, argv);
    QCoreApplication app(argc, argv);
    TestHttpSignals test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_http_signals.moc"
