// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// "Apply proxy settings": the window's proxy fields as Start turns them into
// the client's proxy, over several Starts, and what the client then sends:
// the proxy, and the credentials in the program's 8-bit text.
#include "check/proxy_settings.h"
#include "http/http_client.h"
#include "runtime/errors.h"
#include "support/client_fetch.h"
#include "support/scripted_server.h"

#include <QtTest>

using namespace pelmik;

Q_DECLARE_METATYPE(QList<ProxyFields>)
Q_DECLARE_METATYPE(ProxyParams)

class TestProxySettings : public QObject
{
    Q_OBJECT

private slots:
    void proxySettings_data();
    void proxySettings();
    void proxyFieldsOnTheWire_data();
    void proxyFieldsOnTheWire();
    void basicAuthenticationOnTheWire_data();
    void basicAuthenticationOnTheWire();
};

void TestProxySettings::proxySettings_data()
{
    QTest::addColumn<QList<ProxyFields>>("starts");
    QTest::addColumn<ProxyParams>("expected");
    QTest::addColumn<QString>("error");

    QTest::newRow("box clear: nothing changes")
        << QList<ProxyFields>{{false, "proxy.fake", "3128", true, "u", "p"}} << ProxyParams()
        << QString();
    QTest::newRow("proxy with authentication, Cyrillic password in Windows-1251")
        << QList<ProxyFields>{{true, "proxy.fake", "3128", true, "user", "пароль"}}
        << ProxyParams{"proxy.fake", 3128, true, "user", "\xef\xe0\xf0\xee\xeb\xfc"} << QString();
    QTest::newRow("address taken untrimmed, hexadecimal port")
        << QList<ProxyFields>{{true, " proxy.fake ", "$C38", false, "u", "p"}}
        << ProxyParams{" proxy.fake ", 3128, false, {}, {}} << QString();
    QTest::newRow("empty port keeps the earlier one")
        << QList<ProxyFields>{{true, "a.fake", "8080", false, "", ""},
                              {true, "b.fake", "", false, "", ""}}
        << ProxyParams{"b.fake", 8080, false, {}, {}} << QString();
    QTest::newRow("empty port never set stays 0")
        << QList<ProxyFields>{{true, "a.fake", "", false, "", ""}}
        << ProxyParams{"a.fake", 0, false, {}, {}} << QString();
    QTest::newRow("cleared box later keeps proxy and credentials")
        << QList<ProxyFields>{{true, "a.fake", "81", true, "u", "p"},
                              {false, "", "", false, "", ""}}
        << ProxyParams{"a.fake", 81, true, "u", "p"} << QString();
    QTest::newRow("authentication box cleared later keeps it on")
        << QList<ProxyFields>{{true, "a.fake", "81", true, "u", "p"},
                              {true, "b.fake", "82", false, "x", "y"}}
        << ProxyParams{"b.fake", 82, true, "u", "p"} << QString();
    QTest::newRow("bad port fails after the address changed")
        << QList<ProxyFields>{{true, "a.fake", "81", true, "u", "p"},
                              {true, "b.fake", "8o", true, "x", "y"}}
        << ProxyParams{"b.fake", 81, true, "u", "p"}
        << QString("'8o' is not a valid integer value");
    QTest::newRow("port out of range fails after the address changed")
        << QList<ProxyFields>{{true, "a.fake", "81", false, "", ""},
                              {true, "b.fake", "65536", false, "", ""}}
        << ProxyParams{"b.fake", 81, false, {}, {}} << QString("Invalid proxy port: 65536");
    QTest::newRow("port with trailing blank fails")
        << QList<ProxyFields>{{true, "a.fake", "80 ", false, "", ""}}
        << ProxyParams{"a.fake", 0, false, {}, {}} << QString("'80 ' is not a valid integer value");
}

void TestProxySettings::proxySettings()
{
    QFETCH(QList<ProxyFields>, starts);
    QFETCH(ProxyParams, expected);
    QFETCH(QString, error);

    ProxyParams params;
    QString message;
    for (const ProxyFields &fields : starts) {
        try {
            applyProxySettings(fields, params);
        } catch (const Exception &e) {
            message = e.message();
        }
    }
    QCOMPARE(message, error);
    QCOMPARE(params.ProxyServer, expected.ProxyServer);
    QCOMPARE(params.ProxyPort, expected.ProxyPort);
    QCOMPARE(params.BasicAuthentication, expected.BasicAuthentication);
    QCOMPARE(params.ProxyUsername, expected.ProxyUsername);
    QCOMPARE(params.ProxyPassword, expected.ProxyPassword);
}

void TestProxySettings::proxyFieldsOnTheWire_data()
{
    QTest::addColumn<QList<ProxyFields>>("starts");
    QTest::addColumn<bool>("viaProxy");
    QTest::addColumn<QByteArray>("authorization");

    // "PROXY" stands for the scripted server's port.
    QTest::newRow("box checked with empty address: direct, no authorization")
        << QList<ProxyFields>{{true, "", "PROXY", true, "u", "p"}} << false << QByteArray();
    QTest::newRow("later start with the box cleared: still the proxy")
        << QList<ProxyFields>{{true, "127.0.0.1", "PROXY", false, "", ""},
                              {false, "", "", false, "", ""}}
        << true << QByteArray();
    QTest::newRow("credentials stay after the boxes are cleared")
        << QList<ProxyFields>{{true, "127.0.0.1", "PROXY", true, "u", "p"},
                              {false, "", "", false, "", ""}}
        << true << QByteArray("Basic dTpw");
}

void TestProxySettings::proxyFieldsOnTheWire()
{
    QFETCH(QList<ProxyFields>, starts);
    QFETCH(bool, viaProxy);
    QFETCH(QByteArray, authorization);

    ScriptedServer server;
    server.enqueue(Script().send(okAnswer("page")));
    HttpClient client;
    ProxyParams proxy;
    for (ProxyFields fields : starts) {
        fields.port.replace("PROXY", QString::number(server.port()));
        applyProxySettings(fields, proxy);
    }
    // Direct goes to the server by its own address; through the proxy the
    // address names a host that does not exist.
    const QByteArray url = viaProxy ? QByteArray("http://search.fake/q") : server.url("/q");
    QCOMPARE(fetch(client, url, proxy).page, QByteArray("page"));
    const QByteArray head = server.requests().value(0).head;
    QCOMPARE(head.startsWith("GET http://search.fake:80/q HTTP/1.1\r\n"), viaProxy);
    QCOMPARE(head.startsWith("GET /q HTTP/1.1\r\n"), !viaProxy);
    const qsizetype at = head.indexOf("Proxy-Authorization: ");
    QCOMPARE(at >= 0, !authorization.isEmpty());
    if (at >= 0)
        QCOMPARE(head.mid(at + 21, head.indexOf("\r\n", at) - at - 21), authorization);
}

void TestProxySettings::basicAuthenticationOnTheWire_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("plain") << "testuser"
                           << "testpass"
                           << QByteArray("Proxy-Authorization: Basic dGVzdHVzZXI6dGVzdHBhc3M=\r\n");
    QTest::newRow("Cyrillic login in Windows-1251, colon in password")
        << "юзер"
        << "a:b"
        << "Proxy-Authorization: Basic " + QByteArray("\xfe\xe7\xe5\xf0:a:b").toBase64() + "\r\n";
    QTest::newRow("Ё, № and the euro sign have their own bytes")
        << "Ёлка№1"
        << "€ё"
        << "Proxy-Authorization: Basic " +
               QByteArray("\xa8\xeb\xea\xe0\xb9\x31:\x88\xb8").toBase64() + "\r\n";
    QTest::newRow("characters outside Windows-1251 become ?")
        << "日本ü" << QString::fromUtf8("p\xf0\x9f\x98\x80w")
        << "Proxy-Authorization: Basic " + QByteArray("???:p?w").toBase64() + "\r\n";
    const QString longLogin(60, 'L');
    QTest::newRow("long enough to have been folded")
        << longLogin << QString(60, 'P')
        << "Proxy-Authorization: Basic " +
               (QByteArray(60, 'L') + ':' + QByteArray(60, 'P')).toBase64() + "\r\n";
}

void TestProxySettings::basicAuthenticationOnTheWire()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QByteArray, line);

    ScriptedServer server;
    server.enqueue(Script().send(okAnswer("ok")));
    HttpClient client;
    ProxyParams proxy;
    applyProxySettings({true, "127.0.0.1", QString::number(server.port()), true, login, password},
                       proxy);
    QCOMPARE(fetch(client, "http://search.fake/", proxy).page, QByteArray("ok"));
    const QByteArray head = server.requests().value(0).head;
    QVERIFY2(head.contains("\r\n" + line), head.constData());
    QVERIFY(head.endsWith(line + "\r\n"));
}

QTEST_GUILESS_MAIN(TestProxySettings)
#include "tst_proxy_settings.moc"
