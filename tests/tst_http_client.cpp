// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The HTTP client against a scripted loopback server: what goes on the wire,
// how answers are judged and read, kept connections, cookies and every
// failure message the user can see.
#include "http/http_client.h"
#include "http/http_errors.h"
#include "http/http_request.h"
#include "runtime/errors.h"
#include "support/client_fetch.h"
#include "support/scripted_server.h"

#include <QTcpServer>
#include <QtTest>
#include <cerrno>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace pelmik;

Q_DECLARE_METATYPE(ProxyParams)
Q_DECLARE_METATYPE(Script)

namespace
{

// One fetch from a fresh client of a server that sends `answer` and closes.
Outcome fetchAnswer(const QByteArray &answer)
{
    ScriptedServer server;
    server.enqueue(Script().send(answer).close());
    HttpClient client;
    return fetch(client, server.url("/"));
}

ProxyParams proxyAt(const QByteArray &server, qint32 port, bool auth = false,
                    const QByteArray &user = {}, const QByteArray &password = {})
{
    ProxyParams p;
    p.ProxyServer = server;
    p.ProxyPort = port;
    p.BasicAuthentication = auth;
    p.ProxyUsername = user;
    p.ProxyPassword = password;
    return p;
}

// A port nothing listens on: bound once, then released.
quint16 closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

} // namespace

class TestHttpClient : public QObject
{
    Q_OBJECT

private slots:
    void requestHead_data();
    void requestHead();
    void directHeadOnTheWire();
    void judgement_data();
    void judgement();
    void bodies_data();
    void bodies();
    void failures_data();
    void failures();
    void socketErrors_data();
    void socketErrors();
    void badAddresses_data();
    void badAddresses();
    void connectTimesOut();
    void stalledServerTimesOut_data();
    void stalledServerTimesOut();
    void wholeFetchDeadline_data();
    void wholeFetchDeadline();
    void socketErrorCodes_data();
    void socketErrorCodes();
    void tooManyOpenFiles();
    void connections_data();
    void connections();
    void resetKeptConnectionFailsThenRecovers();
    void keptConnectionClosedUnansweredIsRetriedOnce();
    void cookiesOnTheWire();
};

void TestHttpClient::requestHead_data()
{
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<ProxyParams>("proxy");
    QTest::addColumn<QByteArray>("cookie");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray tail = "Content-Type: text/html\r\n"
                            "Host: search.fake\r\n"
                            "Accept: text/html, */*\r\n"
                            "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";

    QTest::newRow("direct: the exact five lines")
        << "http://search.fake" + QueryPath << ProxyParams() << QByteArray()
        << "GET " + QueryPath + " HTTP/1.1\r\n" + tail + "\r\n";
    QTest::newRow("through the proxy: absolute form with :80")
        << "http://search.fake" + QueryPath << proxyAt("127.0.0.1", 3128) << QByteArray()
        << "GET http://search.fake:80" + QueryPath + " HTTP/1.1\r\n" + tail + "\r\n";
    QTest::newRow("port other than 80 in Host")
        << QByteArray("http://search.fake:8080/p") << ProxyParams() << QByteArray()
        << QByteArray("GET /p HTTP/1.1\r\nContent-Type: text/html\r\nHost: search.fake:8080\r\n"
                      "Accept: text/html, */*\r\n"
                      "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n\r\n");
    QTest::newRow("explicit :80 dropped from Host")
        << QByteArray("http://search.fake:80/p") << ProxyParams() << QByteArray()
        << "GET /p HTTP/1.1\r\n" + tail + "\r\n";
    QTest::newRow("cut at the first #")
        << QByteArray("http://search.fake/yandsearch?text=url%3D%22a.com/#x%22%7Curl%3D%22b%22#y")
        << ProxyParams() << QByteArray()
        << "GET /yandsearch?text=url%3D%22a.com/ HTTP/1.1\r\n" + tail + "\r\n";
    QTest::newRow("blank and raw bytes go out unchanged")
        << QByteArray("http://search.fake/q?text=a b+c|\"d\"%zz\xe0\xff") << ProxyParams()
        << QByteArray() << "GET /q?text=a b+c|\"d\"%zz\xe0\xff HTTP/1.1\r\n" + tail + "\r\n";
    QTest::newRow("backslashes become slashes")
        << QByteArray("http:\\\\search.fake\\dir\\page?q=a\\b") << ProxyParams() << QByteArray()
        << "GET /dir/page?q=a/b HTTP/1.1\r\n" + tail + "\r\n";
    QTest::newRow("no path") << QByteArray("http://search.fake") << ProxyParams() << QByteArray()
                             << "GET / HTTP/1.1\r\n" + tail + "\r\n";
    QTest::newRow("query right after the host")
        << QByteArray("http://search.fake?q=1") << ProxyParams() << QByteArray()
        << "GET /?q=1 HTTP/1.1\r\n" + tail + "\r\n";
    QTest::newRow("basic authentication through the proxy")
        << "http://search.fake" + QueryPath
        << proxyAt("proxy.fake", 8080, true, "testuser", "testpass") << QByteArray()
        << "GET http://search.fake:80" + QueryPath + " HTTP/1.1\r\n" + tail +
               "Proxy-Authorization: Basic dGVzdHVzZXI6dGVzdHBhc3M=\r\n\r\n";
    QTest::newRow("long credentials stay on one line")
        << QByteArray("http://search.fake/")
        << proxyAt("proxy.fake", 8080, true, QByteArray(40, 'u'), QByteArray(40, 'p'))
        << QByteArray()
        << "GET http://search.fake:80/ HTTP/1.1\r\n" + tail + "Proxy-Authorization: Basic " +
               (QByteArray(40, 'u') + ':' + QByteArray(40, 'p')).toBase64() + "\r\n\r\n";
    QTest::newRow("empty login and password still send the header")
        << QByteArray("http://search.fake/") << proxyAt("proxy.fake", 8080, true) << QByteArray()
        << "GET http://search.fake:80/ HTTP/1.1\r\n" + tail +
               "Proxy-Authorization: Basic Og==\r\n\r\n";
    QTest::newRow("authentication on but no proxy: nothing sent")
        << QByteArray("http://search.fake/") << proxyAt("", 8080, true, "u", "p") << QByteArray()
        << "GET / HTTP/1.1\r\n" + tail + "\r\n";
    QTest::newRow("cookies last, one long line")
        << QByteArray("http://search.fake/") << proxyAt("proxy.fake", 1, true, "u", "p")
        << "a=" + QByteArray(100, 'x') + "; b=2"
        << "GET http://search.fake:80/ HTTP/1.1\r\n" + tail +
               "Proxy-Authorization: Basic dTpw\r\nCookie: a=" + QByteArray(100, 'x') +
               "; b=2\r\n\r\n";
}

void TestHttpClient::requestHead()
{
    QFETCH(QByteArray, url);
    QFETCH(ProxyParams, proxy);
    QFETCH(QByteArray, cookie);
    QFETCH(QByteArray, expected);
    QCOMPARE(::requestHead(prepareAddress(url), proxy, cookie), expected);
}

void TestHttpClient::directHeadOnTheWire()
{
    ScriptedServer server;
    server.enqueue(Script().send(okAnswer("page")));
    HttpClient client;
    QCOMPARE(client.get(server.url(QueryPath + "#frag")), QByteArray("page"));
    QCOMPARE(server.received(0), "GET " + QueryPath +
                                     " HTTP/1.1\r\nContent-Type: text/html\r\nHost: 127.0.0.1:" +
                                     QByteArray::number(server.port()) +
                                     "\r\nAccept: text/html, */*\r\n"
                                     "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n\r\n");
}

void TestHttpClient::judgement_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("error");

    QTest::newRow("200") << okAnswer("hghltd") << QByteArray("hghltd") << QString();
    QTest::newRow("299 is a success")
        << QByteArray("HTTP/1.1 299 Whatever\r\nContent-Length: 1\r\n\r\nx") << QByteArray("x")
        << QString();
    QTest::newRow("200 with Location fails like a redirect")
        << okAnswer("x", "Location: http://elsewhere.fake/\r\n") << QByteArray()
        << "HTTP/1.1 200 OK";
    QTest::newRow("200 with empty Location is a page")
        << okAnswer("x", "Location:\r\n") << QByteArray("x") << QString();
    QTest::newRow("empty Location, then a non-empty one")
        << okAnswer("x", "Location:\r\nLocation: /captcha\r\n") << QByteArray()
        << "HTTP/1.1 200 OK";
    QTest::newRow("non-empty Location, then an empty one")
        << okAnswer("x", "Location: /captcha\r\nlocation: \r\n") << QByteArray()
        << "HTTP/1.1 200 OK";
    QTest::newRow("only empty Locations")
        << okAnswer("x", "Location:\r\nLocation:  \r\n") << QByteArray("x") << QString();
    QTest::newRow("302") << QByteArray(
                                "HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 0\r\n\r\n")
                         << QByteArray() << "HTTP/1.1 302 Found";
    QTest::newRow("301 without Location") << QByteArray("HTTP/1.1 301 Moved Permanently\r\n\r\n")
                                          << QByteArray() << "HTTP/1.1 301 Moved Permanently";
    QTest::newRow("304") << QByteArray("HTTP/1.1 304 Not Modified\r\n\r\n") << QByteArray()
                         << "HTTP/1.1 304 Not Modified";
    QTest::newRow("404") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nnop")
                         << QByteArray() << "HTTP/1.1 404 Not Found";
    QTest::newRow("401") << QByteArray("HTTP/1.0 401 Unauthorized\r\n\r\n") << QByteArray()
                         << "HTTP/1.0 401 Unauthorized";
    QTest::newRow("407") << QByteArray("HTTP/1.0 407 Proxy Authentication Required\r\n\r\nbody")
                         << QByteArray() << "HTTP/1.0 407 Proxy Authentication Required";
    QTest::newRow("503, status line kept exactly")
        << QByteArray("HTTP/1.1 503  Service  Unavailable \r\n\r\n") << QByteArray()
        << "HTTP/1.1 503  Service  Unavailable ";
    QTest::newRow("999") << QByteArray("HTTP/1.1 999 Odd\r\n\r\n") << QByteArray()
                         << "HTTP/1.1 999 Odd";
    QTest::newRow("no reason phrase")
        << QByteArray("HTTP/1.1 500\r\n\r\n") << QByteArray() << "HTTP/1.1 500";
    QTest::newRow("Windows-1251 reason shown as text")
        << QByteArray("HTTP/1.1 403 \xc7\xe0\xef\xf0\xe5\xf9\xe5\xed\xee\r\n\r\n") << QByteArray()
        << QString("HTTP/1.1 403 Запрещено");
    QTest::newRow("204 has no body")
        << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << QByteArray() << QString();
    QTest::newRow("100 then 200") << QByteArray("HTTP/1.1 100 Continue\r\n\r\n") + okAnswer("after")
                                  << QByteArray("after") << QString();
    QTest::newRow("102 and 103 then 200")
        << QByteArray(
               "HTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </x>\r\n\r\n") +
               okAnswer("after")
        << QByteArray("after") << QString();
    QTest::newRow("gzip-encoded page fails")
        << okAnswer("\x1f\x8b\x08", "Content-Encoding: gzip\r\n") << QByteArray()
        << "Unsupported content encoding: gzip";
    QTest::newRow("encodings in a list fail")
        << okAnswer("x", "content-encoding:  deflate, br \r\n") << QByteArray()
        << "Unsupported content encoding: deflate, br";
    QTest::newRow("a second Content-Encoding fails too")
        << okAnswer("x", "Content-Encoding: identity\r\nContent-Encoding: gzip\r\n") << QByteArray()
        << "Unsupported content encoding: gzip";
    QTest::newRow("identity is the page as it is")
        << okAnswer("hghltd", "Content-Encoding: Identity\r\n") << QByteArray("hghltd")
        << QString();
    QTest::newRow("empty Content-Encoding is the page as it is")
        << okAnswer("hghltd", "Content-Encoding:\r\n") << QByteArray("hghltd") << QString();
    QTest::newRow("error status with gzip keeps its status line")
        << QByteArray("HTTP/1.1 503 Busy\r\nContent-Encoding: gzip\r\n\r\n") << QByteArray()
        << "HTTP/1.1 503 Busy";
    QTest::newRow("100 then 404")
        << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 404 Not Found\r\n\r\n") << QByteArray()
        << "HTTP/1.1 404 Not Found";
}

void TestHttpClient::judgement()
{
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, page);
    QFETCH(QString, error);

    const Outcome o = fetchAnswer(answer);
    QCOMPARE(o.error, error);
    QCOMPARE(o.page, page);
}

void TestHttpClient::bodies_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("page");

    QByteArray binary;
    for (int i = 0; i < 256; ++i)
        binary += char(i);
    QTest::newRow("Content-Length, bytes unchanged")
        << okAnswer(binary + "\r\n\n\r") << binary + "\r\n\n\r";
    QTest::newRow("Content-Length 0") << okAnswer("") << QByteArray();
    QTest::newRow("chunked with extensions and trailers")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                      "5;name=value\r\nhello\r\n"
                      "1 ; quoted=\"a;b\"\r\n,\r\n"
                      "A\r\n world!!! \r\n"
                      "0;last\r\nX-Trailer: yes\r\nX-More: 1\r\n\r\n")
        << QByteArray("hello, world!!! ");
    QTest::newRow("chunked, header name in other case")
        << QByteArray("HTTP/1.1 200 OK\r\ntransfer-ENCODING: Chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n")
        << QByteArray("abc");
    QTest::newRow("read to close") << QByteArray("HTTP/1.0 200 OK\r\n\r\nall until the end\r\n")
                                   << QByteArray("all until the end\r\n");
    QTest::newRow("bare LF line ends")
        << QByteArray("HTTP/1.1 200 OK\nContent-Length: 3\n\nabc") << QByteArray("abc");
    QTest::newRow("continuation lines joined")
        << QByteArray("HTTP/1.1 200 OK\r\nX-Long: a\r\n  b\r\n\tc\r\nContent-Length: 2\r\n\r\nok")
        << QByteArray("ok");
    const QByteArray cap(64 << 20, 'c');
    QTest::newRow("exactly the page cap by Content-Length") << okAnswer(cap) << cap;
    QTest::newRow("exactly the page cap to close") << "HTTP/1.1 200 OK\r\n\r\n" + cap << cap;
    QTest::newRow("folded Transfer-Encoding still frames")
        << QByteArray(
               "HTTP/1.1 200 OK\r\nTransfer-Encoding:\r\n chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n")
        << QByteArray("ok");
}

void TestHttpClient::bodies()
{
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, page);

    const Outcome o = fetchAnswer(answer);
    QCOMPARE(o.error, QString());
    QCOMPARE(o.page, page);
}

void TestHttpClient::failures_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QString>("error");

    const QString closed = "Connection Closed Gracefully.";
    QTest::newRow("closed before anything") << Script().close() << closed;
    QTest::newRow("closed inside the status line")
        << Script().send("HTTP/1.1 20").close() << closed;
    QTest::newRow("success closed inside the headers")
        << Script().send("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n").close()
        << QString("Undefined situation");
    QTest::newRow("failure closed inside the headers")
        << Script().send("HTTP/1.1 404 Not Found\r\nX: y\r\n").close() << closed;
    QTest::newRow("closed after 100 Continue")
        << Script().send("HTTP/1.1 100 Continue\r\n\r\n").close() << closed;
    QTest::newRow("cut page: closed before Content-Length is met")
        << Script().send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhalf").close() << closed;
    QTest::newRow("closed awaiting a chunk size")
        << Script()
               .send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n")
               .close()
        << closed;
    QTest::newRow("closed inside a chunk")
        << Script().send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel").close()
        << closed;
    QTest::newRow("closed inside the trailers")
        << Script()
               .send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nX: 1\r\n")
               .close()
        << closed;
    QTest::newRow("header line one byte over the limit")
        << Script()
               .send("HTTP/1.1 200 OK\r\nX: " + QByteArray(16384 - 3 + 1, 'a') + "\r\n\r\n")
               .close()
        << QString("Max line length exceeded.");
    QTest::newRow("status line over the limit without a line end")
        << Script().send("HTTP/1.1 200 " + QByteArray(20000, 'a')).hold()
        << QString("Max line length exceeded.");
    QTest::newRow("Content-Length over the page cap")
        << Script().send("HTTP/1.1 200 OK\r\nContent-Length: 67108865\r\n\r\nabc").hold()
        << QString("Max page size exceeded.");
    QTest::newRow("endless body without length")
        << Script().send("HTTP/1.1 200 OK\r\n\r\n").send(QByteArray(64 << 20, 'x')).send("y").hold()
        << QString("Max page size exceeded.");
    QTest::newRow("chunks over the page cap")
        << Script()
               .send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3FFFFFF\r\n")
               .send(QByteArray(0x3FFFFFF, 'x'))
               .send("\r\n2\r\nxx\r\n")
               .hold()
        << QString("Max page size exceeded.");
    QTest::newRow("unexpected protocol switch")
        << Script().send("HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\n").hold()
        << QString("Unexpected protocol switch in the answer");
    QTest::newRow("not HTTP") << Script().send("<html>hello</html>\r\n").close()
                              << QString("Invalid status line in the server's answer");
}

void TestHttpClient::failures()
{
    QFETCH(Script, script);
    QFETCH(QString, error);

    ScriptedServer server;
    server.enqueue(script);
    HttpClient client;
    // Scripts that hold the connection open must fail by a limit, not by
    // this time-out.
    client.setTimeout(10000);
    QCOMPARE(fetch(client, server.url("/")).error, error);
}

void TestHttpClient::socketErrors_data()
{
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<ProxyParams>("proxy");
    QTest::addColumn<QString>("error");

    const QByteArray refusedUrl = "http://127.0.0.1:" + QByteArray::number(closedPort()) + "/";
    QTest::newRow("refused") << refusedUrl << ProxyParams()
                             << "Socket Error # 10061\r\nConnection refused.";
    QTest::newRow("proxy port 0") << QByteArray("http://search.fake/") << proxyAt("127.0.0.1", 0)
                                  << "Socket Error # 10061\r\nConnection refused.";
    // Written bracketed, as in an address, an IPv6 proxy reaches the connect
    // as the bare one does.
    const quint16 closed = closedPort();
    QTest::newRow("IPv6 proxy refused")
        << QByteArray("http://search.fake/") << proxyAt("::1", closed)
        << "Socket Error # 10061\r\nConnection refused.";
    QTest::newRow("bracketed IPv6 proxy refused")
        << QByteArray("http://search.fake/") << proxyAt("[::1]", closed)
        << "Socket Error # 10061\r\nConnection refused.";
    QTest::newRow("brackets around a name are not an address")
        << QByteArray("http://search.fake/") << proxyAt("[no-such-proxy.invalid]", 3128)
        << "Socket Error # 11001\r\nHost not found.";
    QTest::newRow("host not found") << QByteArray("http://no-such-host.invalid/") << ProxyParams()
                                    << "Socket Error # 11001\r\nHost not found.";
    QTest::newRow("proxy host not found")
        << QByteArray("http://search.fake/") << proxyAt("no-such-proxy.invalid", 3128)
        << "Socket Error # 11001\r\nHost not found.";
}

void TestHttpClient::socketErrors()
{
    QFETCH(QByteArray, url);
    QFETCH(ProxyParams, proxy);
    QFETCH(QString, error);

    HttpClient client;
    QCOMPARE(fetch(client, url, proxy).error, error);
}

void TestHttpClient::badAddresses_data()
{
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<ProxyParams>("proxy");
    QTest::addColumn<QString>("error");

    QTest::newRow("other scheme") << QByteArray("ftp://search.fake/") << ProxyParams()
                                  << "Unsupported address: ftp://search.fake/";
    QTest::newRow("no scheme") << QByteArray("search.fake/q") << ProxyParams()
                               << "Unsupported address: search.fake/q";
    QTest::newRow("no host") << QByteArray("http:///q") << ProxyParams()
                             << "No host in address: http:///q";
    QTest::newRow("port not a number") << QByteArray("http://search.fake:8o/") << ProxyParams()
                                       << "Invalid port in address: http://search.fake:8o/";
    QTest::newRow("port out of range") << QByteArray("http://search.fake:65536/") << ProxyParams()
                                       << "Invalid port in address: http://search.fake:65536/";
    QTest::newRow("proxy port out of range")
        << QByteArray("http://search.fake/") << proxyAt("127.0.0.1", 70000)
        << "Invalid proxy port: 70000";
    QTest::newRow("negative proxy port") << QByteArray("http://search.fake/")
                                         << proxyAt("127.0.0.1", -1) << "Invalid proxy port: -1";
}

void TestHttpClient::badAddresses()
{
    // Same columns, same check: only the causes differ.
    socketErrors();
}

void TestHttpClient::connectTimesOut()
{
    // A listener that never accepts, with its queue filled: further SYNs are
    // dropped and the connect waits.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    QCOMPARE(::listen(fd, 0), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(ntohs(addr.sin_port)) + "/";

    QList<HttpClient *> fillers;
    QString error;
    for (int i = 0; i < 8 && error.isEmpty(); ++i) {
        auto *client = new HttpClient;
        client->setTimeout(300);
        fillers.append(client);
        error = fetch(*client, url).error;
    }
    qDeleteAll(fillers);
    ::close(fd);
    QCOMPARE(error, QString("Socket Error # 10060\r\nConnection timed out."));
}

void TestHttpClient::stalledServerTimesOut_data()
{
    QTest::addColumn<Script>("script");

    QTest::newRow("nothing after the request") << Script().hold();
    QTest::newRow("part of the status line") << Script().send("HTTP/1.1 200 OK\r\nContent-").hold();
    QTest::newRow("part of the body") << Script().send(okAnswer("0123456789").chopped(4)).hold();
    QTest::newRow("between chunks")
        << Script().send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n").hold();
    QTest::newRow("body to close that never closes")
        << Script().send("HTTP/1.0 200 OK\r\n\r\nsome").hold();
}

void TestHttpClient::stalledServerTimesOut()
{
    QFETCH(Script, script);

    ScriptedServer server;
    server.enqueue(script);
    HttpClient client;
    QCOMPARE(client.timeout(), 60000);
    client.setTimeout(200);
    QCOMPARE(fetch(client, server.url("/")).error,
             QString("Socket Error # 10060\r\nConnection timed out."));
}

void TestHttpClient::wholeFetchDeadline_data()
{
    QTest::addColumn<Script>("script");

    // Every script would go on for 20 s and then close; the fetch must give
    // up at its deadline long before, although no single wait comes near the
    // per-wait time-out.
    const int every = 20, lasting = 20000;
    QTest::newRow("status line trickled")
        << Script().trickle("HTTP/1.1 200 OKKKKKKKKKKKKKKKKK", every, lasting);
    QTest::newRow("status line, then header bytes trickled")
        << Script().send("HTTP/1.1 200 OK\r\n").trickle("X-Slow: y\r\n", every, lasting);
    QTest::newRow("chunk sizes and chunks trickled")
        << Script()
               .send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")
               .trickle("1\r\nx\r\n", every, lasting);
    QTest::newRow("body by Content-Length trickled")
        << Script()
               .send("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n")
               .trickle("x", every, lasting);
    QTest::newRow("body to the close trickled")
        << Script().send("HTTP/1.1 200 OK\r\n\r\n").trickle("x", every, lasting);
    QTest::newRow("stalled after the request")
        << Script().pause(lasting).send(okAnswer("late")).close();
}

void TestHttpClient::wholeFetchDeadline()
{
    QFETCH(Script, script);

    ScriptedServer server;
    server.enqueue(script);
    HttpClient client;
    QCOMPARE(client.fetchDeadline(), 60000);
    client.setTimeout(30000);
    client.setFetchDeadline(1000);
    QCOMPARE(fetch(client, server.url("/")).error,
             QString("Socket Error # 10060\r\nConnection timed out."));
    // The next fetch has a deadline of its own.
    server.enqueue(Script().send(okAnswer("next")));
    QCOMPARE(fetch(client, server.url("/")).page, QByteArray("next"));
}

void TestHttpClient::socketErrorCodes_data()
{
    QTest::addColumn<int>("err");
    QTest::addColumn<QString>("message");

    const QString none;
    const auto row = [](const char *name, int err, int code, const QString &text) {
        QTest::newRow(name) << err << QStringLiteral("Socket Error # %1\r\n%2").arg(code).arg(text);
    };
    row("ECONNREFUSED", ECONNREFUSED, 10061, "Connection refused.");
    row("ETIMEDOUT", ETIMEDOUT, 10060, "Connection timed out.");
    row("ECONNRESET", ECONNRESET, 10054, "Connection reset by peer.");
    row("ENETUNREACH", ENETUNREACH, 10051, "Network is unreachable.");
    row("EHOSTUNREACH", EHOSTUNREACH, 10065, "No route to host.");
    row("EHOSTDOWN", EHOSTDOWN, 10064, "Host is down.");
    row("ECONNABORTED", ECONNABORTED, 10053, none);
    row("EPIPE", EPIPE, 10053, none);
    row("ENETDOWN", ENETDOWN, 10050, none);
    row("EADDRNOTAVAIL", EADDRNOTAVAIL, 10049, none);
    row("EADDRINUSE", EADDRINUSE, 10048, none);
    row("EMFILE", EMFILE, 10024, none);
    row("ENFILE", ENFILE, 10024, none);
    row("EACCES", EACCES, 10013, none);
    row("EPERM", EPERM, 10013, none);
    row("ENOBUFS", ENOBUFS, 10055, none);
    row("ENOMEM", ENOMEM, 10055, none);
    row("ENOTCONN", ENOTCONN, 10057, none);
    row("ENETRESET", ENETRESET, 10052, none);
    row("EAFNOSUPPORT", EAFNOSUPPORT, 10047, none);
    row("EINVAL", EINVAL, 10022, none);
    // No Winsock name: neither the system's number nor its text shows.
    row("EIO", EIO, 10107, none);
    row("EPROTO", EPROTO, 10107, none);
}

void TestHttpClient::socketErrorCodes()
{
    QFETCH(int, err);
    QFETCH(QString, message);
    QCOMPARE(ESocketError::fromErrno(err).message(), message);
}

// The descriptor limit reached, met by a real fetch.
void TestHttpClient::tooManyOpenFiles()
{
    ScriptedServer server;
    server.enqueue(Script().send(okAnswer("page")));
    const QByteArray url = server.url("/");
    rlimit saved{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // The lowest free descriptor is the next one a socket would get.
    const int next = ::dup(0);
    QVERIFY(next >= 0);
    ::close(next);
    rlimit low = saved;
    low.rlim_cur = rlim_t(next);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
    HttpClient client;
    const QString error = fetch(client, url).error;
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    QCOMPARE(error, QString("Socket Error # 10024\r\n"));
    QCOMPARE(fetch(client, url).page, QByteArray("page"));
}

void TestHttpClient::connections_data()
{
    QTest::addColumn<QList<QByteArray>>("answers"); // one per fetch, in order
    QTest::addColumn<int>("connections");
    QTest::addColumn<bool>("serverCloses"); // silently, after the first answer
    QTest::addColumn<bool>("waitForClose"); // before the second fetch

    const QByteArray second = okAnswer("second");
    QTest::newRow("kept connection reused")
        << QList<QByteArray>{okAnswer("first"), second} << 1 << false << false;
    QTest::newRow("closed silently, noticed before reuse")
        << QList<QByteArray>{okAnswer("first"), second} << 2 << true << true;
    QTest::newRow("closed silently while the next request goes out")
        << QList<QByteArray>{okAnswer("first"), second} << 2 << true << false;
    QTest::newRow("chunked keeps it too")
        << QList<QByteArray>{"HTTP/1.1 200 OK\r\nTransfer-Encoding: "
                             "chunked\r\n\r\n5\r\nfirst\r\n0\r\n\r\n",
                             second}
        << 1 << false << false;
    QTest::newRow("204 keeps it") << QList<QByteArray>{"HTTP/1.1 204 No Content\r\n\r\n", second}
                                  << 1 << false << false;
    QTest::newRow("Connection: close")
        << QList<QByteArray>{okAnswer("first", "Connection: close\r\n"), second} << 2 << false
        << false;
    QTest::newRow("Connection: cloSE among tokens")
        << QList<QByteArray>{okAnswer("first", "Connection: x, cloSE \r\n"), second} << 2 << false
        << false;
    QTest::newRow("Proxy-Connection: close")
        << QList<QByteArray>{okAnswer("first", "Proxy-Connection:  Close\r\n"), second} << 2
        << false << false;
    QTest::newRow("HTTP/1.0 without a Connection header kept")
        << QList<QByteArray>{"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nfirst", second} << 1
        << false << false;
    QTest::newRow("HTTP/1.0 kept, closed silently, noticed before reuse")
        << QList<QByteArray>{"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nfirst", second} << 2
        << true << true;
    QTest::newRow("HTTP/1.0 with Connection: close")
        << QList<
               QByteArray>{"HTTP/1.0 200 OK\r\nConnection: close\r\nContent-Length: 5\r\n\r\nfirst",
                           second}
        << 2 << false << false;
    QTest::newRow("HTTP/1.0 with keep-alive")
        << QList<QByteArray>{"HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: "
                             "5\r\n\r\nfirst",
                             second}
        << 1 << false << false;
    QTest::newRow("chunked and Content-Length")
        << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: "
                             "chunked\r\n\r\n"
                             "5\r\nfirst\r\n0\r\n\r\n",
                             second}
        << 2 << false << false;
    QTest::newRow("bytes after the framed body")
        << QList<QByteArray>{okAnswer("first") +
                                 "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nWRONG",
                             second}
        << 2 << false << false;
    QTest::newRow("204 with a body")
        << QList<QByteArray>{"HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\nWRONG", second}
        << 2 << false << false;
    QTest::newRow("failure status drops the connection")
        << QList<QByteArray>{"HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\nfirst", second}
        << 2 << false << false;
}

void TestHttpClient::connections()
{
    QFETCH(QList<QByteArray>, answers);
    QFETCH(int, connections);
    QFETCH(bool, serverCloses);
    QFETCH(bool, waitForClose);

    ScriptedServer server;
    for (qsizetype i = 0; i < answers.size(); ++i) {
        Script script;
        script.send(answers[i]);
        if (serverCloses && i == 0)
            script.close();
        server.enqueue(script);
    }
    HttpClient client;
    const QString firstError = fetch(client, server.url("/1")).error;
    QVERIFY2(firstError.isEmpty() || answers[0].startsWith("HTTP/1.1 404"), qPrintable(firstError));
    if (waitForClose)
        QVERIFY(server.waitForClosed(0));
    const Outcome o = fetch(client, server.url("/2"));
    QCOMPARE(o.error, QString());
    QCOMPARE(o.page, QByteArray("second"));
    QCOMPARE(server.connectionCount(), connections);
    QCOMPARE(server.requests().size(), 2);
    if (connections == 2)
        QVERIFY(server.waitForClosed(0));
}

void TestHttpClient::resetKeptConnectionFailsThenRecovers()
{
    ScriptedServer server([](const ScriptedServer::Request &r) {
        Script s;
        s.send(okAnswer("page " + QByteArray::number(r.connection)));
        if (r.connection == 0)
            s.reset();
        return s;
    });
    HttpClient client;
    QCOMPARE(fetch(client, server.url("/")).page, QByteArray("page 0"));
    QVERIFY(server.waitForClosed(0));
    QCOMPARE(fetch(client, server.url("/")).error,
             QString("Socket Error # 10054\r\nConnection reset by peer."));
    QCOMPARE(fetch(client, server.url("/")).page, QByteArray("page 1"));
}

void TestHttpClient::keptConnectionClosedUnansweredIsRetriedOnce()
{
    // The server takes the second request on the kept connection and closes
    // without a byte: the request never got an answer, so it goes out again
    // on a new connection. A new connection closed unanswered is a failure.
    int served = 0; // touched only on the server's thread
    ScriptedServer server([&served](const ScriptedServer::Request &r) {
        ++served;
        if (served == 2 || served == 4)
            return Script().close();
        return Script().send(okAnswer("page " + QByteArray::number(r.connection)));
    });
    HttpClient client;
    QCOMPARE(fetch(client, server.url("/")).page, QByteArray("page 0"));
    const Outcome retried = fetch(client, server.url("/"));
    QCOMPARE(retried.error, QString());
    QCOMPARE(retried.page, QByteArray("page 1"));
    QCOMPARE(server.connectionCount(), 2);
    // Closed unanswered once more: retried once more.
    QCOMPARE(fetch(client, server.url("/")).error, QString());
    QCOMPARE(server.connectionCount(), 3);

    ScriptedServer silent([](const ScriptedServer::Request &) { return Script().close(); });
    HttpClient fresh;
    QCOMPARE(fetch(fresh, silent.url("/")).error, QString("Connection Closed Gracefully."));
    QCOMPARE(silent.requests().size(), 1);
}

void TestHttpClient::cookiesOnTheWire()
{
    ScriptedServer server;
    server.enqueue(Script().send(okAnswer(
        "1",
        "Set-Cookie: a=1\r\nset-cookie: b=2; Path=/\r\nSet-Cookie: d=7; Domain=other.fake\r\n")));
    server.enqueue(
        Script().send(okAnswer("2", "Set-Cookie: a=3\r\nSet-Cookie2: c=4; Version=1\r\n")));
    // Cookies of a failed answer are kept all the same.
    server.enqueue(Script().send("HTTP/1.1 302 Found\r\nLocation: /x\r\n"
                                 "SET-COOKIE: b=5; Max-Age=0\r\nSet-Cookie: s=6; Secure\r\n"
                                 "Content-Length: 0\r\n\r\n"));
    server.enqueue(Script().send(okAnswer("4")));
    server.enqueue(Script().send(okAnswer("5")));

    HttpClient client;
    QCOMPARE(fetch(client, server.url("/dir/page")).page, QByteArray("1"));
    QCOMPARE(fetch(client, server.url("/dir/x?q=/")).page, QByteArray("2"));
    QCOMPARE(fetch(client, server.url("/dir/y")).error, QString("HTTP/1.1 302 Found"));
    QCOMPARE(fetch(client, server.url("/other")).page, QByteArray("4"));
    QCOMPARE(fetch(client, server.url("/dir/z")).page, QByteArray("5"));

    const auto cookieLine = [](const QByteArray &head) {
        const qsizetype at = head.indexOf("\r\nCookie: ");
        return at < 0 ? QByteArray() : head.mid(at + 10, head.indexOf("\r\n", at + 2) - at - 10);
    };
    const QList<ScriptedServer::Request> requests = server.requests();
    QCOMPARE(requests.size(), 5);
    QCOMPARE(cookieLine(requests[0].head), QByteArray());
    QCOMPARE(cookieLine(requests[1].head), QByteArray("a=1; b=2"));
    QCOMPARE(cookieLine(requests[2].head), QByteArray("a=3; c=4; b=2"));
    QCOMPARE(cookieLine(requests[3].head), QByteArray());
    QCOMPARE(cookieLine(requests[4].head), QByteArray("a=3; c=4"));
    QVERIFY(requests[2].head.endsWith("Cookie: a=3; c=4; b=2\r\n\r\n"));
}

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
