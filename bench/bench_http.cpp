// 2,000 sequential fetches of a 100 KB page over one kept connection from a
// local server: our client against curl fetching the same addresses in one
// invocation (which reuses its connection too). Goal: our rate >= curl's.
#include "http/http_client.h"
#include "loopback_listener.h"
#include "runtime/errors.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

constexpr int Fetches = 2000;
constexpr int PageSize = 100 * 1024;

// Answers every request head on every connection with the same page, keeping
// the connection open; one thread per connection.
class PageServer
{
public:
    PageServer()
    {
        QByteArray page(PageSize, 'p');
        page.replace(0, 6, "hghltd");
        m_answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                   QByteArray::number(page.size()) + "\r\n\r\n" + page;
        m_fd = listenOnLoopback(&m_port, "bench server");
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~PageServer()
    {
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_acceptor.join();
        for (std::thread &t : m_workers)
            t.join();
    }
    quint16 port() const { return m_port; }
    int connections() const { return m_connections; }

private:
    void acceptLoop()
    {
        while (!m_stop) {
            const int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                return;
            ++m_connections;
            m_workers.emplace_back([this, c] { serve(c); });
        }
    }
    bool sendAnswer(int c) const
    {
        qsizetype done = 0;
        while (done < m_answer.size()) {
            const ssize_t w = ::send(c, m_answer.constData() + done, size_t(m_answer.size() - done),
                                     MSG_NOSIGNAL);
            if (w <= 0)
                return false;
            done += w;
        }
        return true;
    }
    void serve(int c)
    {
        const int one = 1;
        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        QByteArray pending;
        char buf[8192];
        bool open = true;
        while (open) {
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            pending.append(buf, n);
            qsizetype end;
            while (open && (end = pending.indexOf("\r\n\r\n")) >= 0) {
                pending.remove(0, end + 4);
                open = sendAnswer(c);
            }
        }
        ::close(c);
    }

    QByteArray m_answer;
    int m_fd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::thread m_acceptor;
    std::vector<std::thread> m_workers;
};

QByteArray address(quint16 port, int i)
{
    return "http://127.0.0.1:" + QByteArray::number(port) +
           "/yandsearch?text=" + QByteArray::number(i);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    PageServer server;

    // Ours.
    HttpClient client;
    QElapsedTimer timer;
    timer.start();
    qint64 bytes = 0;
    try {
        for (int i = 0; i < Fetches; ++i)
            bytes += client.get(address(server.port(), i)).size();
    } catch (const Exception &e) {
        std::fprintf(stderr, "fetch failed: %s\n", e.what());
        return 1;
    }
    const double oursSeconds = double(timer.nsecsElapsed()) / 1e9;
    const int ourConnections = server.connections();
    if (bytes != qint64(Fetches) * PageSize) {
        std::fprintf(stderr, "wrong byte count %lld\n", static_cast<long long>(bytes));
        return 1;
    }

    // curl, one invocation for all addresses.
    QTemporaryDir dir;
    QFile config(dir.filePath("urls.conf"));
    if (!config.open(QIODevice::WriteOnly))
        return 1;
    for (int i = 0; i < Fetches; ++i)
        config.write("url = \"" + address(server.port(), i) + "\"\noutput = \"/dev/null\"\n");
    config.close();
    QProcess curl;
    timer.restart();
    curl.start("curl", {"-s", "--config", config.fileName()});
    if (!curl.waitForFinished(600000) || curl.exitCode() != 0) {
        std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
        return 1;
    }
    const double curlSeconds = double(timer.nsecsElapsed()) / 1e9;

    const double oursRate = Fetches / oursSeconds;
    const double curlRate = Fetches / curlSeconds;
    std::printf("pages: %d x %d bytes over one kept connection (ours used %d)\n", Fetches, PageSize,
                ourConnections);
    std::printf("ours: %.0f fetches/s (%.3f s)\n", oursRate, oursSeconds);
    std::printf("curl: %.0f fetches/s (%.3f s)\n", curlRate, curlSeconds);
    std::printf("ratio ours/curl: %.2f (goal >= 1.0)\n", oursRate / curlRate);
    return 0;
}
