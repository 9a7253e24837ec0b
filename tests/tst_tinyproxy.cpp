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
#include <memory>
#include <unistd.h>

using namespace pelmik;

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
    QTemporaryDir m_dir;
    QProcess m_proxy;
    quint16 m_proxyPort = 0;
};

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
}

void TestTinyproxy::cleanupTestCase()
{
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
        {true, "127.0.0.1", QString::number(m_proxyPort), authentication, login, password}, proxy);
    const int before = int(m_upstream->requests().size());
    QByteArray page;
    const QString error = fetch(client, "http://search.fake/yandsearch?text=a#cut", proxy, &page);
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
        {true, "127.0.0.1", QString::number(m_proxyPort), true, "testuser", "testpass"}, proxy);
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

// Two fetches over HTTPS through one tunnel. tinyproxy hands the CONNECT on
// without the client's credentials; the requests inside are the search
// host's alone.
void TestTinyproxy::tunnel()
{
    QFETCH(bool, authentication);
    QFETCH(QString, error);

    HttpClient client;
    ProxyParams proxy;
    applyProxySettings(
        {true, "127.0.0.1", QString::number(m_proxyPort), authentication, "testuser", "testpass"},
        proxy);
    const qsizetype before = m_upstream->requests().size();
    QByteArray page;
    QCOMPARE(fetch(client, "https://search.fake/yandsearch?text=a#cut", proxy, &page), error);
    if (!error.isEmpty()) {
        QCOMPARE(m_upstream->requests().size(), before);
        return;
    }
    QCOMPARE(page, QByteArray("page for GET /yandsearch?text=a HTTP/1.1"));
    QCOMPARE(fetch(client, "https://search.fake/second", proxy, &page), QString());
    QCOMPARE(page, QByteArray("page for GET /second HTTP/1.1"));

    const QList<ScriptedServer::Request> requests = m_upstream->requests().mid(before);
    QCOMPARE(requests.size(), 3);
    const QByteArray connect = requests[0].head;
    QVERIFY2(connect.startsWith("CONNECT search.fake:443 HTTP/1.1\r\nHost: search.fake\r\n"),
             connect.constData());
    QVERIFY2(!connect.contains("Proxy-Authorization"), connect.constData());
    QCOMPARE(requests[1].connection, requests[0].connection);
    QCOMPARE(requests[2].connection, requests[0].connection);
    QCOMPARE(requests[1].head,
             QByteArray("GET /yandsearch?text=a HTTP/1.1\r\nContent-Type: text/html\r\n"
                        "Host: search.fake\r\nAccept: text/html, */*\r\n"
                        "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n\r\n"));
}

QTEST_GUILESS_MAIN(TestTinyproxy)
#include "tst_tinyproxy.moc"
