// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The client over TLS against loopback servers with certificates of a
// throwaway CA: the certificate checks and their messages, the handshake's
// failures and deadline, kept TLS connections, Secure cookies, the proxy's
// CONNECT tunnel with what goes on the wire around and inside it, and the
// redirects an HTTPS fetch follows.
#include "check/captcha.h"
#include "http/http_client.h"
#include "http/http_errors.h"
#include "runtime/errors.h"
#include "support/client_fetch.h"
#include "support/scripted_server.h"
#include "support/test_pki.h"

#include <QUrl>
#include <QtTest>
#include <memory>

using namespace pelmik;

Q_DECLARE_METATYPE(Script)
// Answers by the request's host (from "Host", without the port) and target.
using ServiceAnswers = QMap<QByteArray, QByteArray>;

namespace
{

ProxyParams proxyAt(quint16 port, bool auth = false, const QByteArray &user = {},
                    const QByteArray &password = {})
{
    ProxyParams p;
    p.ProxyServer = "127.0.0.1";
    p.ProxyPort = port;
    p.BasicAuthentication = auth;
    p.ProxyUsername = user;
    p.ProxyPassword = password;
    return p;
}

const QByteArray TimedOut = "Socket Error # 10060\r\nConnection timed out.";

// The bytes a test log shows, line ends made visible.
QByteArray visible(const QByteArray &bytes)
{
    QByteArray out = bytes;
    out.replace("\r\n", "\\r\\n\n");
    return out;
}

} // namespace

class TestHttpsClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void certificatesAndHandshakes_data();
    void certificatesAndHandshakes();
    void keptConnections();
    void answerEnds_data();
    void answerEnds();
    void secureCookiesOverHttpsOnly();
    void tunnel_data();
    void tunnel();
    void tunnelKeptAndNeverReusedForPlainHttp();
    void redirects_data();
    void redirects();
    void redirectsStayOnTheService_data();
    void redirectsStayOnTheService();

private:
    std::unique_ptr<TestPki> m_pki;
};

void TestHttpsClient::initTestCase()
{
    m_pki = std::make_unique<TestPki>();
    m_pki->trustOnlyTestCa();
}

void TestHttpsClient::certificatesAndHandshakes_data()
{
    QTest::addColumn<int>("kind"); // TestPki::Kind; -1: no TLS server at all
    QTest::addColumn<QList<QByteArray>>("names");
    QTest::addColumn<Script>("greeting"); // what a server without TLS does
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<QString>("error"); // empty: the page comes
    // A certificate's failure: what the box says to do, below the error and
    // the host checked.
    QTest::addColumn<QString>("advice");

    const QList<QByteArray> localhost{"localhost"};
    const QString untrusted = QStringLiteral(
        "Эта система не доверяет сертификату: если HTTPS перехватывает прокси или антивирус, "
        "положите его корневой сертификат (CA, файл .crt) в /usr/local/share/ca-certificates/ и "
        "выполните от root update-ca-certificates.");
    QTest::newRow("good chain") << int(TestPki::Valid) << localhost << Script()
                                << QByteArray("localhost") << QString() << QString();
    QTest::newRow("good chain, address in the certificate")
        << int(TestPki::Valid) << QList<QByteArray>{"127.0.0.1"} << Script()
        << QByteArray("127.0.0.1") << QString() << QString();
    QTest::newRow("wrong host name")
        << int(TestPki::Valid) << QList<QByteArray>{"other.test"} << Script()
        << QByteArray("localhost") << "SSL certificate problem: host name mismatch"
        << "Сертификат принадлежит другому узлу, не localhost: адрес привёл не к тому серверу, "
           "или HTTPS перехватывает прокси либо антивирус.";
    QTest::newRow("wrong address")
        << int(TestPki::Valid) << localhost << Script() << QByteArray("127.0.0.1")
        << "SSL certificate problem: host name mismatch"
        << "Сертификат принадлежит другому узлу, не 127.0.0.1: адрес привёл не к тому серверу, "
           "или HTTPS перехватывает прокси либо антивирус.";
    QTest::newRow("expired") << int(TestPki::Expired) << localhost << Script()
                             << QByteArray("localhost")
                             << "SSL certificate problem: certificate has expired"
                             << "По часам этого компьютера срок сертификата истёк: проверьте, "
                                "верны ли дата и время.";
    QTest::newRow("self-signed") << int(TestPki::SelfSigned) << localhost << Script()
                                 << QByteArray("localhost")
                                 << "SSL certificate problem: self-signed certificate" << untrusted;
    QTest::newRow("CA not trusted")
        << int(TestPki::UntrustedCa) << localhost << Script() << QByteArray("localhost")
        << "SSL certificate problem: unable to get local issuer certificate" << untrusted;
    // Accepts, takes the greeting and answers nothing: the fetch's deadline
    // (made short here) ends it.
    QTest::newRow("handshake stalls")
        << -1 << QList<QByteArray>() << Script().hold() << QByteArray("localhost")
        << QString::fromLatin1(TimedOut) << QString();
    // The start of a ServerHello record, then the end of the connection.
    QTest::newRow("server closes mid-handshake")
        << -1 << QList<QByteArray>()
        << Script()
               .pause(100)
               .send(QByteArray("\x16\x03\x03\x00\x50\x02\x00\x00\x4c\x03\x03", 11))
               .close()
        << QByteArray("localhost") << "SSL handshake failed: the server closed the connection"
        << QString();
    QTest::newRow("plain HTTP on the port")
        << -1 << QList<QByteArray>()
        << Script().pause(100).send("HTTP/1.1 400 Bad Request\r\n\r\n").close()
        << QByteArray("localhost") << "SSL handshake failed: wrong version number" << QString();
}

void TestHttpsClient::certificatesAndHandshakes()
{
    QFETCH(int, kind);
    QFETCH(QList<QByteArray>, names);
    QFETCH(Script, greeting);
    QFETCH(QByteArray, host);
    QFETCH(QString, error);
    QFETCH(QString, advice);

    const auto answer = [](const ScriptedServer::Request &) {
        return Script().send(okAnswer("hghltd"));
    };
    std::unique_ptr<ScriptedServer> server;
    if (kind < 0) {
        server = std::make_unique<ScriptedServer>(answer);
        server->onConnect(greeting);
    } else {
        QList<QByteArray> dns, addresses;
        for (const QByteArray &n : names)
            (n.front() >= '0' && n.front() <= '9' ? addresses : dns) << n;
        server = std::make_unique<ScriptedServer>(
            answer, m_pki->issue(dns, addresses, TestPki::Kind(kind)));
    }

    HttpClient client;
    client.setFetchDeadline(1500);
    const QByteArray authority = host + ':' + QByteArray::number(server->port());
    const Outcome o = fetch(client, "https://" + authority + QueryPath);
    if (advice.isEmpty())
        QCOMPARE(o.error, error);
    else
        QCOMPARE(errorBoxText(o.error), error + ".\nПроверялся сертификат узла " +
                                            QString::fromLatin1(host) + ".\n" + advice);
    if (!error.isEmpty()) {
        QVERIFY(o.page.isEmpty());
        QVERIFY(server->requests().isEmpty());
        return;
    }
    QCOMPARE(o.page, QByteArray("hghltd"));
    // The design's head in origin form; the port shows in Host only because
    // it is not 443.
    QCOMPARE(server->requests().value(0).head,
             "GET " + QueryPath + " HTTP/1.1\r\nContent-Type: text/html\r\nHost: " + authority +
                 "\r\nAccept: text/html, */*\r\n"
                 "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n\r\n");
}

// One TLS connection serves fetches while the server keeps it; once the
// server has closed it (with its close_notify), the next fetch opens a new
// one instead of failing.
void TestHttpsClient::keptConnections()
{
    ScriptedServer server(
        [](const ScriptedServer::Request &r) {
            const QByteArray body = "page " + QByteArray::number(r.connection);
            if (r.head.startsWith("GET /closing"))
                return Script().send(okAnswer(body)).pause(100).close();
            return Script().send(okAnswer(body));
        },
        m_pki->issue({"localhost"}));
    HttpClient client;
    QCOMPARE(fetch(client, server.httpsUrl("/a")).page, QByteArray("page 0"));
    QCOMPARE(fetch(client, server.httpsUrl("/closing")).page, QByteArray("page 0"));
    QVERIFY(server.waitForClosed(0));
    QCOMPARE(fetch(client, server.httpsUrl("/b")).page, QByteArray("page 1"));
    QCOMPARE(fetch(client, server.httpsUrl("/c")).page, QByteArray("page 1"));
    QCOMPARE(server.connectionCount(), 2);
    QCOMPARE(server.requests().size(), 4);
}

void TestHttpsClient::answerEnds_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<Script>("first");  // answers the first fetch
    QTest::addColumn<Script>("second"); // answers the second on the same connection
    QTest::addColumn<QString>("error"); // of the first fetch; empty: its page comes
    QTest::addColumn<QByteArray>("page");

    // A body without Content-Length or chunked coding, read to the close.
    const QByteArray toClose = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n";
    const Script fresh = Script().send(okAnswer("never sent"));
    QTest::newRow("close_notify ends a body read to the close")
        << true << Script().send(toClose + "the whole page").pause(100).close() << fresh
        << QString() << QByteArray("the whole page");
    QTest::newRow("a FIN mid-body: the page is cut off")
        << true << Script().send(toClose + "half a pa").pause(100).fin() << fresh
        << "SSL error: the connection ended without close_notify, the page is cut off"
        << QByteArray();
    QTest::newRow("a FIN on a kept connection before the next answer: a new one")
        << true << Script().send(okAnswer("one")) << Script().fin() << QString()
        << QByteArray("one");
    QTest::newRow("a FIN after a complete Content-Length body")
        << true << Script().send(okAnswer("one")).fin() << fresh << QString() << QByteArray("one");
    // Read ahead with the answer, they wait in the TLS layer, not on the
    // socket.
    QTest::newRow("a record of bytes after a complete answer: a new connection")
        << true
        << Script()
               .send(toClose.left(17) + "Content-Length: 3\r\n\r\non")
               .pause(100)
               .send("e")
               .send("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nWRONG")
        << fresh << QString() << QByteArray("one");
    // Plain HTTP has no way to tell a cut from the server's end.
    QTest::newRow("plain HTTP: a FIN ends a body read to the close")
        << false << Script().send(toClose + "half a pa").pause(100).fin() << fresh << QString()
        << QByteArray("half a pa");
}

// How the end of a TLS connection counts: only the server's close_notify may
// end a page read to the close, and a connection that ends between answers
// is only a kept connection gone stale. The second fetch always comes, on a
// new connection.
void TestHttpsClient::answerEnds()
{
    QFETCH(bool, tls);
    QFETCH(Script, first);
    QFETCH(Script, second);
    QFETCH(QString, error);
    QFETCH(QByteArray, page);

    const auto handler = [first, second](const ScriptedServer::Request &r) {
        if (r.connection == 0)
            return r.head.startsWith("GET /one") ? first : second;
        return Script().send(okAnswer("fresh " + QByteArray::number(r.connection)));
    };
    std::unique_ptr<ScriptedServer> server =
        tls ? std::make_unique<ScriptedServer>(handler, m_pki->issue({"localhost"}))
            : std::make_unique<ScriptedServer>(handler);
    const auto url = [&](const QByteArray &path) {
        return tls ? server->httpsUrl(path)
                   : "http://localhost:" + QByteArray::number(server->port()) + path;
    };
    HttpClient client;
    client.setFetchDeadline(5000);
    const Outcome o = fetch(client, url("/one"));
    QCOMPARE(o.error, error);
    QCOMPARE(o.page, page);
    // An end that follows a complete answer reaches the client before the
    // next fetch looks at the kept connection.
    QTest::qWait(100);
    QCOMPARE(fetch(client, url("/two")).page, QByteArray("fresh 1"));
    QCOMPARE(server->connectionCount(), 2);
}

// A Secure cookie set over HTTPS goes back over HTTPS and never over plain
// HTTP to the same host; an answer over plain HTTP can neither set one nor
// overwrite or delete the one HTTPS set.
void TestHttpsClient::secureCookiesOverHttpsOnly()
{
    const auto cookieOf = [](const QByteArray &head) {
        const qsizetype at = head.indexOf("\r\nCookie: ");
        return at < 0 ? QByteArray() : head.mid(at + 10, head.indexOf("\r\n", at + 2) - at - 10);
    };
    ScriptedServer tls(
        [](const ScriptedServer::Request &r) {
            if (r.head.startsWith("GET /set"))
                return Script().send(
                    okAnswer("", "Set-Cookie: s=1; Secure\r\nSet-Cookie: p=2\r\n"));
            return Script().send(okAnswer(""));
        },
        m_pki->issue({"localhost"}));
    ScriptedServer plain([](const ScriptedServer::Request &r) {
        if (r.head.startsWith("GET /overwrite"))
            return Script().send(okAnswer(
                "", "Set-Cookie: s=plain\r\nSet-Cookie: q=3; Secure\r\nSet-Cookie: p=4\r\n"));
        if (r.head.startsWith("GET /delete"))
            return Script().send(okAnswer("", "Set-Cookie: s=; Max-Age=0\r\n"));
        return Script().send(okAnswer(""));
    });
    const QByteArray plainUrl = "http://localhost:" + QByteArray::number(plain.port());
    HttpClient client;
    QCOMPARE(fetch(client, tls.httpsUrl("/set")).error, QString());
    QCOMPARE(fetch(client, tls.httpsUrl("/again")).error, QString());
    QCOMPARE(fetch(client, plainUrl + "/").error, QString());
    QCOMPARE(fetch(client, plainUrl + "/overwrite").error, QString());
    QCOMPARE(fetch(client, plainUrl + "/delete").error, QString());
    QCOMPARE(fetch(client, tls.httpsUrl("/after")).error, QString());
    QCOMPARE(cookieOf(tls.requests().value(1).head), QByteArray("s=1; p=2"));
    QCOMPARE(cookieOf(plain.requests().value(0).head), QByteArray("p=2"));
    QCOMPARE(cookieOf(plain.requests().value(2).head), QByteArray("p=4"));
    QCOMPARE(cookieOf(tls.requests().value(2).head), QByteArray("s=1; p=4"));
}

void TestHttpsClient::tunnel_data()
{
    QTest::addColumn<ProxyParams>("proxy"); // the port is filled in
    QTest::addColumn<Script>("refusal");    // the answer to CONNECT without the credentials
    QTest::addColumn<QString>("error");     // empty: the page comes
    QTest::addColumn<QByteArray>("connect");

    const QByteArray authorization = "Proxy-Authorization: Basic dGVzdHVzZXI6dGVzdHBhc3M=\r\n";
    const QByteArray connect = "CONNECT search.fake:443 HTTP/1.1\r\nHost: search.fake:443\r\n";
    const Script auth407 = Script()
                               .send("HTTP/1.1 407 Proxy Authentication Required\r\n"
                                     "Proxy-Authenticate: Basic realm=\"test\"\r\n"
                                     "Content-Length: 0\r\n\r\n")
                               .hold();
    QTest::newRow("tunnel with the credentials")
        << proxyAt(0, true, "testuser", "testpass") << auth407 << QString()
        << connect + authorization + "\r\n";
    QTest::newRow("407 without credentials")
        << proxyAt(0) << auth407 << "HTTP/1.1 407 Proxy Authentication Required"
        << connect + "\r\n";
    QTest::newRow("403 refused")
        << proxyAt(0) << Script().send("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n").hold()
        << "HTTP/1.1 403 Forbidden" << connect + "\r\n";
    QTest::newRow("502 from the proxy")
        << proxyAt(0) << Script().send("HTTP/1.1 502 Bad Gateway\r\n\r\n").close()
        << "HTTP/1.1 502 Bad Gateway" << connect + "\r\n";
    QTest::newRow("bytes after the proxy's 200")
        << proxyAt(0) << Script().send("HTTP/1.1 200 OK\r\n\r\n\x16\x03\x03").hold()
        << "The proxy sent bytes after opening the tunnel" << connect + "\r\n";
    QTest::newRow("proxy never answers CONNECT")
        << proxyAt(0) << Script().hold() << QString::fromLatin1(TimedOut) << connect + "\r\n";
}

// The scripted server plays the proxy: it opens the tunnel only for the
// right credentials, then speaks TLS as the search host inside it.
void TestHttpsClient::tunnel()
{
    QFETCH(ProxyParams, proxy);
    QFETCH(Script, refusal);
    QFETCH(QString, error);
    QFETCH(QByteArray, connect);

    ScriptedServer server(
        [refusal](const ScriptedServer::Request &r) {
            if (!r.head.startsWith("CONNECT"))
                return Script().send(okAnswer("hghltd"));
            if (r.head.contains("Proxy-Authorization: Basic dGVzdHVzZXI6dGVzdHBhc3M="))
                return Script().send("HTTP/1.1 200 Connection established\r\n\r\n").startTls();
            return refusal;
        },
        m_pki->issue({"search.fake"}), false);
    proxy.ProxyPort = server.port();
    HttpClient client;
    client.setFetchDeadline(1500);
    const Outcome o = fetch(client, "https://search.fake" + QueryPath, proxy);
    QCOMPARE(o.error, error);

    const QByteArray wire = server.received(0);
    QCOMPARE(wire.left(connect.size()), connect);
    if (!error.isEmpty()) {
        QCOMPARE(wire, connect);
        // The connection that brought the refusal is not kept.
        QVERIFY(server.waitForClosed(0));
        return;
    }
    QCOMPARE(o.page, QByteArray("hghltd"));
    const QByteArray inside = wire.mid(connect.size());
    qInfo("client to proxy, then inside the tunnel:\n%s", visible(wire).constData());
    QCOMPARE(inside, "GET " + QueryPath +
                         " HTTP/1.1\r\nContent-Type: text/html\r\nHost: search.fake\r\n"
                         "Accept: text/html, */*\r\n"
                         "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n\r\n");
    QVERIFY(!inside.toLower().contains("proxy"));
}

// The tunnel carries later fetches like a kept connection; a plain-HTTP
// fetch through the same proxy gets a connection of its own.
void TestHttpsClient::tunnelKeptAndNeverReusedForPlainHttp()
{
    ScriptedServer server(
        [](const ScriptedServer::Request &r) {
            if (r.head.startsWith("CONNECT"))
                return Script().send("HTTP/1.1 200 Connection established\r\n\r\n").startTls();
            return Script().send(okAnswer(r.head.left(r.head.indexOf(" HTTP/1.1"))));
        },
        m_pki->issue({"search.fake"}), false);
    const ProxyParams proxy = proxyAt(server.port(), true, "u", "p");
    HttpClient client;
    QCOMPARE(fetch(client, "https://search.fake/one", proxy).page, QByteArray("GET /one"));
    QCOMPARE(fetch(client, "https://search.fake/two", proxy).page, QByteArray("GET /two"));
    QCOMPARE(fetch(client, "http://search.fake/three", proxy).page,
             QByteArray("GET http://search.fake:80/three"));
    QCOMPARE(fetch(client, "https://search.fake/four", proxy).page, QByteArray("GET /four"));

    QList<int> connections;
    for (const ScriptedServer::Request &r : server.requests())
        connections << r.connection;
    // CONNECT, one, two on the first; three on its own; CONNECT, four.
    QCOMPARE(connections, (QList<int>{0, 0, 0, 1, 2, 2}));
    QCOMPARE(server.requests().value(3).head.contains("Proxy-Authorization: Basic dTpw"), true);
}

namespace
{

QByteArray redirectAnswer(int status, const QByteArray &location, const QByteArray &extra = {})
{
    static const QMap<int, QByteArray> reasons{
        {300, "Multiple Choices"}, {301, "Moved Permanently"},  {302, "Found"},
        {303, "See Other"},        {307, "Temporary Redirect"}, {308, "Permanent Redirect"}};
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasons.value(status) +
           "\r\nLocation: " + location + "\r\n" + extra + "Content-Length: 0\r\n\r\n";
}

// "<connection> <request line>", and " | <Cookie header>" when it has one.
QByteArray summary(const ScriptedServer::Request &r)
{
    QByteArray line = QByteArray::number(r.connection) + ' ' + r.head.left(r.head.indexOf("\r\n"));
    const qsizetype at = r.head.indexOf("\r\nCookie: ");
    if (at >= 0)
        line += " | " + r.head.mid(at + 10, r.head.indexOf("\r\n", at + 2) - at - 10);
    return line;
}

} // namespace

void TestHttpsClient::redirects_data()
{
    QTest::addColumn<QString>("via");            // "direct", "proxy" or "plain" (HTTP, no TLS)
    QTest::addColumn<ServiceAnswers>("answers"); // any other request: a page with the marker
    QTest::addColumn<QString>("error");          // empty: the page comes
    QTest::addColumn<QByteArray>("location");    // of the redirect that failed
    QTest::addColumn<QByteArrayList>("requests");

    // "{port}" stands for the server's port. Direct, "localhost" and
    // "127.0.0.1" are two hosts of the service; through the proxy,
    // "search.fake" and "ya.fake".
    const QByteArray first = "/yandsearch?text=x";
    const QByteArray get = " GET /yandsearch?text=x HTTP/1.1";
    const QString found = QStringLiteral("HTTP/1.1 302 Found");
    QTest::newRow("to /search/, relative")
        << "direct" << ServiceAnswers{{"localhost" + first, redirectAnswer(302, "/search/?text=x")}}
        << QString() << QByteArray() << QByteArrayList{"0" + get, "0 GET /search/?text=x HTTP/1.1"};
    QTest::newRow("relative path, resolved")
        << "direct" << ServiceAnswers{{"localhost" + first, redirectAnswer(301, "search/a/../b?x")}}
        << QString() << QByteArray() << QByteArrayList{"0" + get, "0 GET /search/b?x HTTP/1.1"};
    QTest::newRow("to another host of the service")
        << "direct"
        << ServiceAnswers{{"localhost" + first,
                           redirectAnswer(302, "https://127.0.0.1:{port}/search")}}
        << QString() << QByteArray() << QByteArrayList{"0" + get, "1 GET /search HTTP/1.1"};
    const ServiceAnswers fiveHops{
        {"localhost" + first, redirectAnswer(301, "/search/1")},
        {"localhost/search/1", redirectAnswer(302, "/search/2")},
        {"localhost/search/2", redirectAnswer(303, "/search/3")},
        {"localhost/search/3", redirectAnswer(307, "/search/4")},
        {"localhost/search/4", redirectAnswer(308, "https://localhost:{port}/search/5")}};
    QByteArrayList fiveRequests{"0" + get};
    for (int i = 1; i <= 5; ++i)
        fiveRequests << "0 GET /search/" + QByteArray::number(i) + " HTTP/1.1";
    QTest::newRow("five redirects, each status")
        << "direct" << fiveHops << QString() << QByteArray() << fiveRequests;
    ServiceAnswers sixHops = fiveHops;
    sixHops.insert("localhost/search/5", redirectAnswer(302, "/search/6"));
    QTest::newRow("a sixth fails")
        << "direct" << sixHops << found << QByteArray("https://localhost:{port}/search/6")
        << fiveRequests;
    QTest::newRow("to plain http refused")
        << "direct"
        << ServiceAnswers{{"localhost" + first,
                           redirectAnswer(302, "http://localhost:{port}/search/")}}
        << found << QByteArray("http://localhost:{port}/search/") << QByteArrayList{"0" + get};
    QTest::newRow("elsewhere refused")
        << "direct" << ServiceAnswers{{"localhost" + first, redirectAnswer(302, "/portal")}}
        << found << QByteArray("https://localhost:{port}/portal") << QByteArrayList{"0" + get};
    QTest::newRow("status 300 refused")
        << "direct" << ServiceAnswers{{"localhost" + first, redirectAnswer(300, "/search/")}}
        << "HTTP/1.1 300 Multiple Choices" << QByteArray("https://localhost:{port}/search/")
        << QByteArrayList{"0" + get};
    QTest::newRow("captcha: refused, with its address")
        << "direct"
        << ServiceAnswers{{"localhost" + first,
                           redirectAnswer(302, "/showcaptcha?retpath=https%3A%2F%2Fx")}}
        << found << QByteArray("https://localhost:{port}/showcaptcha?retpath=https%3A%2F%2Fx")
        << QByteArrayList{"0" + get};
    QTest::newRow("captcha after a followed hop")
        << "direct"
        << ServiceAnswers{{"localhost" + first, redirectAnswer(302, "/search/?text=x")},
                          {"localhost/search/?text=x", redirectAnswer(302, "/showcaptcha")}}
        << found << QByteArray("https://localhost:{port}/showcaptcha")
        << QByteArrayList{"0" + get, "0 GET /search/?text=x HTTP/1.1"};
    QTest::newRow("cookies of every hop")
        << "direct"
        << ServiceAnswers{{"localhost" + first,
                           redirectAnswer(302, "/search/1", "Set-Cookie: a=1; Path=/\r\n")},
                          {"localhost/search/1",
                           redirectAnswer(302, "/search/2", "Set-Cookie: b=2; Path=/\r\n")}}
        << QString() << QByteArray()
        << QByteArrayList{"0" + get, "0 GET /search/1 HTTP/1.1 | a=1",
                          "0 GET /search/2 HTTP/1.1 | a=1; b=2"};
    // Each hop's answer comes after 600 ms, well within the connection's
    // time-out: the second runs past the fetch's deadline, made 1000 ms here.
    QTest::newRow("one deadline for all hops")
        << "direct"
        << ServiceAnswers{{"localhost" + first, "pause 600" + redirectAnswer(302, "/search/1")},
                          {"localhost/search/1", "pause 600" + okAnswer("hghltd")}}
        << QString::fromLatin1(TimedOut) << QByteArray()
        << QByteArrayList{"0" + get, "0 GET /search/1 HTTP/1.1"};
    QTest::newRow("through the proxy: a CONNECT for each new host")
        << "proxy"
        << ServiceAnswers{{"search.fake" + first, redirectAnswer(302, "https://ya.fake/search/")},
                          {"ya.fake/search/", redirectAnswer(302, "/search/2")}}
        << QString() << QByteArray()
        << QByteArrayList{"0 CONNECT search.fake:443 HTTP/1.1", "0" + get,
                          "1 CONNECT ya.fake:443 HTTP/1.1", "1 GET /search/ HTTP/1.1",
                          "1 GET /search/2 HTTP/1.1"};
    // Over plain HTTP nothing is followed, not even to HTTPS results.
    QTest::newRow("plain HTTP: to https results refused")
        << "plain"
        << ServiceAnswers{{"127.0.0.1" + first,
                           redirectAnswer(301, "https://127.0.0.1/search/?text=x")}}
        << "HTTP/1.1 301 Moved Permanently" << QByteArray("https://127.0.0.1/search/?text=x")
        << QByteArrayList{"0" + get};
    QTest::newRow("plain HTTP: captcha, with its address")
        << "plain" << ServiceAnswers{{"127.0.0.1" + first, redirectAnswer(302, "/showcaptcha?r=1")}}
        << found << QByteArray("http://127.0.0.1:{port}/showcaptcha?r=1")
        << QByteArrayList{"0" + get};
}

// The client told to follow redirects to results paths, as the run tells it.
void TestHttpsClient::redirects()
{
    QFETCH(QString, via);
    QFETCH(ServiceAnswers, answers);
    QFETCH(QString, error);
    QFETCH(QByteArray, location);
    QFETCH(QByteArrayList, requests);

    auto port = std::make_shared<std::atomic<int>>(0);
    const auto handler = [answers, port](const ScriptedServer::Request &r) {
        if (r.head.startsWith("CONNECT"))
            return Script().send("HTTP/1.1 200 Connection established\r\n\r\n").startTls();
        const qsizetype at = r.head.indexOf("\r\nHost: ") + 8;
        QByteArray host = r.head.mid(at, r.head.indexOf("\r\n", at) - at);
        host.truncate(host.lastIndexOf(':') > 0 ? host.lastIndexOf(':') : host.size());
        const qsizetype from = r.head.indexOf(' ') + 1;
        const QByteArray target = r.head.mid(from, r.head.indexOf(' ', from) - from);
        QByteArray answer = answers.value(host + target, okAnswer("hghltd"));
        answer.replace("{port}", QByteArray::number(port->load()));
        Script script;
        if (answer.startsWith("pause ")) {
            script.pause(answer.mid(6, 3).toInt());
            answer = answer.mid(9);
        }
        return script.send(answer);
    };
    std::unique_ptr<ScriptedServer> server;
    if (via == "plain")
        server = std::make_unique<ScriptedServer>(handler);
    else if (via == "proxy")
        server = std::make_unique<ScriptedServer>(handler, m_pki->issue({"search.fake", "ya.fake"}),
                                                  false);
    else
        server =
            std::make_unique<ScriptedServer>(handler, m_pki->issue({"localhost"}, {"127.0.0.1"}));
    *port = server->port();

    HttpClient client;
    client.setFetchDeadline(1000);
    client.setRedirectPolicy(
        [](const QUrl &to) { return to.path().startsWith(QLatin1String("/search")); });
    const QByteArray authority = via == "plain" ? "http://127.0.0.1:" : "https://localhost:";
    QByteArray url = authority + QByteArray::number(server->port()) + "/yandsearch?text=x";
    ProxyParams proxy;
    if (via == "proxy") {
        proxy = proxyAt(server->port());
        url = "https://search.fake/yandsearch?text=x";
    }
    QString thrown;
    QByteArray redirectedTo;
    QByteArray page;
    try {
        page = client.get(url, proxy);
    } catch (const EHttpRedirect &e) {
        thrown = e.message();
        redirectedTo = e.location();
    } catch (const Exception &e) {
        thrown = e.message();
    }
    QCOMPARE(thrown, error);
    QCOMPARE(redirectedTo,
             QByteArray(location).replace("{port}", QByteArray::number(server->port())));
    QCOMPARE(page, error.isEmpty() ? QByteArray("hghltd") : QByteArray());
    QByteArrayList seen;
    for (const ScriptedServer::Request &r : server->requests())
        seen << summary(r);
    QCOMPARE(seen, requests);
}

void TestHttpsClient::redirectsStayOnTheService_data()
{
    QTest::addColumn<QByteArray>("location"); // of the query's redirect
    QTest::addColumn<QByteArrayList>("requests");
    QTest::addColumn<bool>("followed");

    const QByteArray connect = "0 CONNECT yandex.ru:443 HTTP/1.1";
    const QByteArray get = "0 GET /yandsearch?text=x HTTP/1.1";
    QTest::newRow("the same host")
        << QByteArray("/search/?text=x")
        << QByteArrayList{connect, get, "0 GET /search/?text=x HTTP/1.1"} << true;
    QTest::newRow("a host below the search host")
        << QByteArray("https://www.yandex.ru/search/")
        << QByteArrayList{connect, get, "1 CONNECT www.yandex.ru:443 HTTP/1.1",
                          "1 GET /search/ HTTP/1.1"}
        << true;
    QTest::newRow("the short host")
        << QByteArray("https://ya.ru/search/")
        << QByteArrayList{connect, get, "1 CONNECT ya.ru:443 HTTP/1.1", "1 GET /search/ HTTP/1.1"}
        << true;
    QTest::newRow("another host's results")
        << QByteArray("https://search.example/search/") << QByteArrayList{connect, get} << false;
    QTest::newRow("a name that ends like the search host")
        << QByteArray("https://notyandex.ru/search/") << QByteArrayList{connect, get} << false;
    QTest::newRow("plain HTTP on the search host")
        << QByteArray("http://yandex.ru/search/") << QByteArrayList{connect, get} << false;
}

// The client as the window sets it up, through a proxy on 127.0.0.1 that
// opens every tunnel: only the service's own hosts, over HTTPS, are asked.
void TestHttpsClient::redirectsStayOnTheService()
{
    QFETCH(QByteArray, location);
    QFETCH(QByteArrayList, requests);
    QFETCH(bool, followed);

    const auto handler = [location](const ScriptedServer::Request &r) {
        if (r.head.startsWith("CONNECT"))
            return Script().send("HTTP/1.1 200 Connection established\r\n\r\n").startTls();
        if (r.head.startsWith("GET /yandsearch"))
            return Script().send(redirectAnswer(302, location));
        return Script().send(okAnswer("hghltd"));
    };
    ScriptedServer server(
        handler,
        m_pki->issue({"yandex.ru", "www.yandex.ru", "ya.ru", "search.example", "notyandex.ru"}),
        false);
    HttpClient client;
    client.setRedirectPolicy(isResultsAddress);
    QString thrown;
    QByteArray redirectedTo;
    QByteArray page;
    try {
        page = client.get("https://yandex.ru/yandsearch?text=x", proxyAt(server.port()));
    } catch (const EHttpRedirect &e) {
        thrown = e.message();
        redirectedTo = e.location();
    }
    QCOMPARE(page, followed ? QByteArray("hghltd") : QByteArray());
    QCOMPARE(thrown, followed ? QString() : QStringLiteral("HTTP/1.1 302 Found"));
    QCOMPARE(redirectedTo, followed ? QByteArray() : location);
    QByteArrayList seen;
    for (const ScriptedServer::Request &r : server.requests())
        seen << summary(r);
    QCOMPARE(seen, requests);
}

QTEST_GUILESS_MAIN(TestHttpsClient)
#include "tst_https_client.moc"
