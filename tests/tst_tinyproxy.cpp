// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The client through a real HTTP proxy with Basic authentication (Debian's
// tinyproxy), on loopback, forwarding every request to the test's own server,
// CONNECT included: that server then speaks TLS inside the tunnel with a
// certificate of the test's own CA.
#include "check/proxy_settings.h"
#include "http/http_client.h"
#include "runtime/errors.h"
#include "support/scripted_server.h"
#include "support/test_pki.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <arpa/inet.h>
#include <fcntl.h>
#include <list>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace pelmik;

namespace
{

// Stands between the client and tinyproxy and keeps every byte the client
// sends: what the upstream server receives is tinyproxy's rewriting of it,
// which says nothing of what the client put on the wire.
class RecordingRelay
{
public:
    explicit RecordingRelay(quint16 to) : m_to(to)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof at;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&at), len) == 0 &&
            ::listen(m_listener, 16) == 0 &&
            ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&at), &len) == 0)
            port = ntohs(at.sin_port);
        ::pipe2(m_wake, O_CLOEXEC);
        m_thread = std::thread([this] { pump(); });
    }
    ~RecordingRelay()
    {
        const char byte = 0;
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &byte, 1);
        m_thread.join();
        for (const Pair &pair : m_pairs) {
            ::close(pair.fd[0]);
            ::close(pair.fd[1]);
        }
        ::close(m_listener);
        ::close(m_wake[0]);
        ::close(m_wake[1]);
    }
    RecordingRelay(const RecordingRelay &) = delete;
    RecordingRelay &operator=(const RecordingRelay &) = delete;

    // What the client sent on its connections so far, the connections in the
    // order they came.
    QList<QByteArray> sent() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_sent;
    }
    quint16 port = 0;

private:
    struct Pair {
        int fd[2]; // the client's side, tinyproxy's side
        bool ended[2] = {false, false};
        int index; // in m_sent
    };

    void pump()
    {
        for (;;) {
            std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
            std::vector<std::pair<Pair *, int>> sides;
            for (Pair &pair : m_pairs)
                for (int side = 0; side < 2; ++side)
                    if (!pair.ended[side]) {
                        fds.push_back({pair.fd[side], POLLIN, 0});
                        sides.push_back({&pair, side});
                    }
            if (::poll(fds.data(), fds.size(), -1) < 0)
                continue;
            if (fds[0].revents)
                return;
            for (size_t i = 0; i < sides.size(); ++i)
                if (fds[i + 2].revents)
                    forward(*sides[i].first, sides[i].second);
            if (fds[1].revents)
                accept();
        }
    }
    void accept()
    {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        const int proxy = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        at.sin_port = htons(m_to);
        if (::connect(proxy, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0) {
            ::close(client);
            ::close(proxy);
            return;
        }
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_pairs.push_back({{client, proxy}, {false, false}, int(m_sent.size())});
        m_sent.append(QByteArray());
    }
    // One read from one side, written whole to the other; an end is passed
    // on as the end of writing, so either side may close first.
    void forward(Pair &pair, int side)
    {
        const int to = pair.fd[1 - side];
        char buffer[16384];
        const ssize_t n = ::recv(pair.fd[side], buffer, sizeof buffer, 0);
        if (n <= 0) {
            pair.ended[side] = true;
            ::shutdown(to, SHUT_WR);
            return;
        }
        if (side == 0) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_sent[pair.index].append(buffer, n);
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::send(to, buffer + done, size_t(n - done), MSG_NOSIGNAL);
            if (w <= 0)
                return;
            done += w;
        }
    }

    quint16 m_to;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::list<Pair> m_pairs; // touched only by the thread
    mutable std::mutex m_mutex;
    QList<QByteArray> m_sent;
    std::thread m_thread;
};

} // namespace

class TestTinyproxy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void authentication_data();
    void authentication();
    void secondFetchAfterSilentClose();
    void tunnel_data();
    void tunnel();

private:
    QString fetch(HttpClient &client, const QByteArray &url, const ProxyParams &proxy,
                  QByteArray *page);

    TestPki m_pki;
    std::unique_ptr<ScriptedServer> m_upstream;
    std::unique_ptr<RecordingRelay> m_relay;
    QTemporaryDir m_dir;
    QProcess m_proxy;
    quint16 m_proxyPort = 0;
};

namespace
{

// The head the client owes the proxy for the query below: the design's five
// lines in absolute form, the port written out, the fragment cut off, and
// the credentials when there are any.
QByteArray headToProxy(bool authentication, const QString &login, const QString &password)
{
    QByteArray head = "GET http://search.fake:80/yandsearch?text=a HTTP/1.1\r\n"
                      "Content-Type: text/html\r\nHost: search.fake\r\n"
                      "Accept: text/html, */*\r\n"
                      "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";
    if (authentication)
        head +=
            "Proxy-Authorization: Basic " + (login + ':' + password).toUtf8().toBase64() + "\r\n";
    return head + "\r\n";
}

} // namespace

void TestTinyproxy::initTestCase()
{
    const QString program = QStandardPaths::findExecutable("tinyproxy", {"/usr/bin", "/usr/sbin"});
    if (program.isEmpty())
        QSKIP("tinyproxy is not installed (scripts/test installs Debian's package)");

    // Each answer tells which request it answers, then the upstream closes as
    // the proxy asked it to; inside a tunnel (origin form) it keeps the
    // connection, as a search host would.
    m_pki.trustOnlyTestCa();
    m_upstream = std::make_unique<ScriptedServer>(
        [](const ScriptedServer::Request &r) {
            if (r.head.startsWith("CONNECT "))
                return Script().send("HTTP/1.1 200 Connection established\r\n\r\n").startTls();
            const QByteArray body = "page for " + r.head.left(r.head.indexOf("\r\n"));
            Script answer;
            answer.send("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                        "\r\n\r\n" + body);
            return r.head.startsWith("GET /") ? answer : answer.close();
        },
        m_pki.issue({"search.fake"}), false);

    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    m_proxyPort = probe.serverPort();
    probe.close();

    const QByteArray sourceDir = qgetenv("PELMIK_SOURCE_DIR");
    QFile in(sourceDir.isEmpty()
                 ? QFINDTESTDATA("data/tinyproxy.conf.in")
                 : QString::fromLocal8Bit(sourceDir) + "/tests/data/tinyproxy.conf.in");
    QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(in.fileName()));
    QByteArray conf = in.readAll();
    conf.replace("@PROXY_PORT@", QByteArray::number(m_proxyPort));
    conf.replace("@UPSTREAM_PORT@", QByteArray::number(m_upstream->port()));
    if (::geteuid() != 0) {
        // Only root may change to the configured user.
        QList<QByteArray> lines = conf.split('\n');
        lines.removeIf(
            [](const QByteArray &l) { return l.startsWith("User ") || l.startsWith("Group "); });
        conf = lines.join('\n');
    }
    QVERIFY(m_dir.isValid());
    QFile out(m_dir.filePath("tinyproxy.conf"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(conf);
    out.close();

    m_proxy.setProcessChannelMode(QProcess::MergedChannels);
    m_proxy.start(program, {"-d", "-c", out.fileName()});
    QVERIFY2(m_proxy.waitForStarted(), qPrintable(m_proxy.errorString()));

    // Ready once its port accepts; a bound on the wait keeps a broken proxy
    // from hanging the run.
    bool ready = false;
    for (int i = 0; i < 200 && !ready && m_proxy.state() == QProcess::Running; ++i) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, m_proxyPort);
        ready = s.waitForConnected(1000);
        if (!ready)
            QThread::msleep(50);
    }
    QVERIFY2(ready, m_proxy.readAll().constData());

    // The client talks to tinyproxy through the relay.
    m_relay = std::make_unique<RecordingRelay>(m_proxyPort);
    QVERIFY(m_relay->port != 0);
}

void TestTinyproxy::cleanupTestCase()
{
    m_relay.reset();
    if (m_proxy.state() != QProcess::NotRunning) {
        m_proxy.terminate(); // SIGTERM to its pid
        if (!m_proxy.waitForFinished(10000))
            m_proxy.kill();
    }
}

QString TestTinyproxy::fetch(HttpClient &client, const QByteArray &url, const ProxyParams &proxy,
                             QByteArray *page)
{
    try {
        *page = client.get(url, proxy);
        return {};
    } catch (const Exception &e) {
        return e.message();
    }
}

void TestTinyproxy::authentication_data()
{
    QTest::addColumn<bool>("authentication");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("errors"); // any of them; none means a page

    QTest::newRow("right credentials") << true << "testuser"
                                       << "testpass" << QStringList();
    QTest::newRow("no credentials")
        << false << ""
        << "" << QStringList{"HTTP/1.0 407 Proxy Authentication Required"};
    // tinyproxy 1.11.1 answers 401 here; later versions 407.
    QTest::newRow("wrong credentials")
        << true << "testuser"
        << "wrong"
        << QStringList{"HTTP/1.0 401 Unauthorized", "HTTP/1.0 407 Proxy Authentication Required"};
}

void TestTinyproxy::authentication()
{
    QFETCH(bool, authentication);
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QStringList, errors);

    HttpClient client;
    ProxyParams proxy;
    applyProxySettings(
        {true, "127.0.0.1", QString::number(m_relay->port), authentication, login, password},
        proxy);
    const int before = int(m_upstream->requests().size());
    const qsizetype connectionsBefore = m_relay->sent().size();
    QByteArray page;
    const QString error = fetch(client, "http://search.fake/yandsearch?text=a#cut", proxy, &page);
    QCOMPARE(m_relay->sent().mid(connectionsBefore),
             QList<QByteArray>{headToProxy(authentication, login, password)});
    if (errors.isEmpty()) {
        QCOMPARE(error, QString());
        QCOMPARE(page, QByteArray("page for GET http://search.fake:80/yandsearch?text=a HTTP/1.1"));
        QCOMPARE(m_upstream->requests().size(), before + 1);
    } else {
        QVERIFY2(errors.contains(error), qPrintable(error));
        QCOMPARE(m_upstream->requests().size(), before);
    }
}

void TestTinyproxy::secondFetchAfterSilentClose()
{
    HttpClient client;
    ProxyParams proxy;
    applyProxySettings(
        {true, "127.0.0.1", QString::number(m_relay->port), true, "testuser", "testpass"}, proxy);
    for (const QByteArray path : {"/first", "/second", "/third"}) {
        QByteArray page;
        QCOMPARE(fetch(client, "http://search.fake" + path, proxy, &page), QString());
        QCOMPARE(page, "page for GET http://search.fake:80" + path + " HTTP/1.1");
    }
}

void TestTinyproxy::tunnel_data()
{
    QTest::addColumn<bool>("authentication");
    QTest::addColumn<QString>("error"); // empty: the pages come

    QTest::newRow("right credentials") << true << QString();
    QTest::newRow("no credentials") << false << "HTTP/1.0 407 Proxy Authentication Required";
}

// Two fetches over HTTPS through one tunnel: the client's CONNECT carries the
// proxy's credentials, the requests inside are the search host's alone.
void TestTinyproxy::tunnel()
{
    QFETCH(bool, authentication);
    QFETCH(QString, error);

    HttpClient client;
    ProxyParams proxy;
    applyProxySettings(
        {true, "127.0.0.1", QString::number(m_relay->port), authentication, "testuser", "testpass"},
        proxy);
    const qsizetype before = m_upstream->requests().size();
    const qsizetype connectionsBefore = m_relay->sent().size();
    QByteArray page;
    QCOMPARE(fetch(client, "https://search.fake/yandsearch?text=a#cut", proxy, &page), error);
    // Only the client's own CONNECT reaches the proxy in the clear, with the
    // proxy's credentials; what follows is the TLS handshake.
    const QByteArray connect =
        "CONNECT search.fake:443 HTTP/1.1\r\nHost: search.fake:443\r\n" +
        (authentication ? QByteArray("Proxy-Authorization: Basic dGVzdHVzZXI6dGVzdHBhc3M=\r\n")
                        : QByteArray()) +
        "\r\n";
    const QList<QByteArray> wire = m_relay->sent().mid(connectionsBefore);
    QCOMPARE(wire.size(), 1);
    QCOMPARE(wire[0].left(connect.size()), connect);
    if (!error.isEmpty()) {
        QCOMPARE(wire[0], connect);
        QCOMPARE(m_upstream->requests().size(), before);
        return;
    }
    QCOMPARE(wire[0].mid(connect.size(), 2), QByteArray("\x16\x03"));
    QCOMPARE(page, QByteArray("page for GET /yandsearch?text=a HTTP/1.1"));
    QCOMPARE(fetch(client, "https://search.fake/second", proxy, &page), QString());
    QCOMPARE(page, QByteArray("page for GET /second HTTP/1.1"));

    const QList<ScriptedServer::Request> requests = m_upstream->requests().mid(before);
    QCOMPARE(requests.size(), 3);
    QVERIFY(requests[0].head.startsWith("CONNECT "));
    QCOMPARE(m_relay->sent().size(), connectionsBefore + 1);
    QCOMPARE(requests[1].connection, requests[0].connection);
    QCOMPARE(requests[2].connection, requests[0].connection);
    QCOMPARE(requests[1].head,
             QByteArray("GET /yandsearch?text=a HTTP/1.1\r\nContent-Type: text/html\r\n"
                        "Host: search.fake\r\nAccept: text/html, */*\r\n"
                        "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n\r\n"));
}

QTEST_GUILESS_MAIN(TestTinyproxy)
#include "tst_tinyproxy.moc"
