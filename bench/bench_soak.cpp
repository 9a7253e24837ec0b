// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A night of the automatic run in a minute: 10,000 ticks at the delays 0/1
// through a loopback proxy that keeps its connection, then 5,000 through one
// that closes after every answer. The run is the real one (AutoRun, its
// timer, the HTTP client) driven by the event loop; only the window is left
// out, its page box kept as the window keeps it. Prints the resident memory
// and the open file descriptors after the first tenth of each part (a
// warm-up) and at its end, and the memory at every tenth.
// Goal: both flat within 2 % (end/start <= 1.02).
#include "check/auto_run.h"
#include "http/http_client.h"
#include "linklist/link_list.h"
#include "loopback_listener.h"
#include "runtime/interval_timer.h"
#include "runtime/random.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace pelmik;

namespace
{

// One connection at a time, as the client makes them: every request head is
// answered with a page, half of them with the marker; with closeEach the
// answer says "Connection: close" and the connection is closed after it.
class LoopbackProxy
{
public:
    explicit LoopbackProxy(bool closeEach) : m_closeEach(closeEach)
    {
        m_fd = listenOnLoopback(&m_port, "soak proxy");
        for (const bool marker : {true, false}) {
            QByteArray page(20000, 'p');
            if (marker)
                page.replace(10000, 6, "hghltd");
            m_answers[marker] = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n" +
                                QByteArray(m_closeEach ? "Connection: close\r\n" : "") +
                                "Content-Length: " + QByteArray::number(page.size()) + "\r\n\r\n" +
                                page;
        }
        m_thread = std::thread([this] { acceptLoop(); });
    }
    ~LoopbackProxy()
    {
        // The client may still hold its kept connection: end that one too.
        m_stop = true;
        if (const int c = m_serving; c >= 0)
            ::shutdown(c, SHUT_RDWR);
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    quint16 port() const { return m_port; }
    int connections() const { return m_connections; }

private:
    void acceptLoop()
    {
        for (;;) {
            const int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                return;
            ++m_connections;
            m_serving = c;
            if (!m_stop)
                serve(c);
            m_serving = -1;
            ::close(c);
        }
    }
    void serve(int c)
    {
        const int one = 1;
        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        QByteArray pending;
        char buf[8192];
        for (;;) {
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                return;
            pending.append(buf, n);
            qsizetype end;
            while ((end = pending.indexOf("\r\n\r\n")) >= 0) {
                pending.remove(0, end + 4);
                const QByteArray &answer = m_answers[++m_requests % 2];
                if (::send(c, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL) !=
                        answer.size() ||
                    m_closeEach)
                    return;
            }
        }
    }

    bool m_closeEach;
    QByteArray m_answers[2];
    int m_fd = -1;
    quint16 m_port = 0;
    int m_requests = 0;
    std::atomic<int> m_connections{0};
    std::atomic<int> m_serving{-1};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class SoakView : public AutoRunView
{
public:
    QString base = QStringLiteral("1");
    int ticks = 0;
    int failures = 0;
    std::function<void()> onTick;
    std::function<void()> onCompletion;

    QString baseDelayText() const override { return base; }
    QString extraDelayText() const override { return QStringLiteral("1"); }
    void showEntry(const QByteArray &entry) override { m_label = entry; }
    void showRetryWait(const QByteArray &entry, int) override { m_label = entry; }
    void setProgressMaximum(int) override {}
    void setProgressPosition(int) override
    {
        ++ticks;
        if (onTick)
            onTick();
    }
    void storePage(const QByteArray &page) override { m_box = page; }
    QByteArrayView storedPage() const override { return m_box; }
    void showCompletion(const QString &) override { onCompletion(); }
    void deliverWaitingInput() override {}
    void showError(const QString &message) override
    {
        ++failures;
        std::fprintf(stderr, "tick failed: %s\n", qPrintable(message));
    }

private:
    QByteArray m_label, m_box;
};

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot).size()) - 1;
}

struct Sample {
    qint64 rss;
    int fds;
};

// One run of `entries` ticks; the samples after the warm-up and at the end.
std::pair<Sample, Sample> soak(HttpClient &client, int entries, bool closeEach)
{
    LoopbackProxy proxy(closeEach);
    LinkList links;
    for (int i = 0; i < entries; ++i)
        links.append("site" + QByteArray::number(i) + ".example");
    IntervalTimer timer;
    SoakView view;
    RandomGenerator random;
    AutoRun run(links, client, timer, view, random);
    QObject::connect(&timer, &IntervalTimer::timeout, &run, &AutoRun::tick);

    QEventLoop loop;
    Sample start{}, end{};
    QList<qint64> curve; // RSS every tenth of the run, to tell growth from warm-up
    view.onTick = [&] {
        // The first tenth warms up the allocator's pools and the timer's.
        if (view.ticks == entries / 10)
            start = {residentKiB(), openDescriptors()};
        if (view.ticks % (entries / 10) == 0)
            curve << residentKiB();
    };
    view.onCompletion = [&] { QTimer::singleShot(0, &loop, &QEventLoop::quit); };
    // A base delay of 0 at Start gives no ticks; the delays go to 0/1 once
    // the run is going, as a user would set them.
    run.start({true, QStringLiteral("127.0.0.1"), QString::number(proxy.port()), false, {}, {}},
              false);
    view.base = QStringLiteral("0");
    loop.exec();
    end = {residentKiB(), openDescriptors()};

    std::printf("%-34s ticks %5d  failures %d  connections %5d\n",
                closeEach ? "closing proxy:" : "keep-alive proxy:", view.ticks, view.failures,
                proxy.connections());
    std::printf("  RSS (KiB) every tenth:");
    for (const qint64 kib : curve)
        std::printf(" %lld", static_cast<long long>(kib));
    std::printf("\n");
    return {start, end};
}

void report(const char *what, const Sample &start, const Sample &end)
{
    std::printf("%-34s RSS %6lld -> %6lld KiB (%.3f)   fds %3d -> %3d (%.3f)\n", what,
                static_cast<long long>(start.rss), static_cast<long long>(end.rss),
                double(end.rss) / double(start.rss), start.fds, end.fds,
                double(end.fds) / double(start.fds));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The first reading of /proc loads what reading it needs; not the run's.
    residentKiB();
    openDescriptors();
    HttpClient client;
    const auto [keptStart, keptEnd] = soak(client, 10000, false);
    const auto [closedStart, closedEnd] = soak(client, 5000, true);
    report("10,000 ticks, kept connection:", keptStart, keptEnd);
    report("5,000 ticks, closed each time:", closedStart, closedEnd);
    std::printf("%-34s RSS %6lld -> %6lld KiB (%.3f)\n",
                "both parts:", static_cast<long long>(keptStart.rss),
                static_cast<long long>(closedEnd.rss),
                double(closedEnd.rss) / double(keptStart.rss));
    std::printf("goal: every ratio <= 1.02\n");
    return 0;
}
