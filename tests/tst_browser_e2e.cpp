// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The manual check through the real browser view: Chromium is pointed at a
// proxy on 127.0.0.1 (the application proxy), so the query never leaves the
// machine and the proxy sees exactly the address the view asked for.
#include "app/unit1.h"
#include "app/web_browser.h"
#include "check/query_url.h"
#include "linklist/link_list.h"
#include "runtime/errors.h"
#include "support/form_controls.h"
#include "support/query_addresses.h"
#include "support/scripted_prompts.h"
#include "support/web_engine_test_main.h"

#include <QNetworkProxy>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebEngineView>
#include <QtTest>

using namespace pelmik;

namespace
{

// Answers every request with a small page and keeps the request lines seen.
class PageProxy : public QTcpServer
{
public:
    QList<QByteArray> requestLines;

    PageProxy()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    QByteArray &head = m_heads[socket];
                    head += socket->readAll();
                    if (!head.contains("\r\n\r\n"))
                        return;
                    requestLines << head.left(head.indexOf("\r\n"));
                    head.clear();
                    const QByteArray body =
                        "<html><body style='background:#ffffe0'><h1>Local answer</h1>"
                        "<p>hghltd: example.com</p></body></html>";
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

private:
    QHash<QTcpSocket *, QByteArray> m_heads;
};

} // namespace

class TestBrowserE2E : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void startShowsTheQueryThroughTheView();
    void entriesThroughStartAndNext_data();
    void entriesThroughStartAndNext();
    void refusedNavigationIsReported();

private:
    PageProxy m_proxy;
};

void TestBrowserE2E::initTestCase()
{
    QVERIFY(m_proxy.listen(QHostAddress::LocalHost));
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_proxy.serverPort()));
}

void TestBrowserE2E::startShowsTheQueryThroughTheView()
{
    ScriptedPrompts prompts;
    TForm1 form(&prompts);
    auto *browser = qobject_cast<WebBrowser *>(controlsOf(form).WebBrowser1);
    QVERIFY(browser);
    QVERIFY(browser->view()->url().isEmpty());
    form.links().append("example.com");
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QSignalSpy loaded(browser->view(), &QWebEngineView::loadFinished);
    controlsOf(form).Button2->click();
    QVERIFY(loaded.wait(60000));
    QVERIFY(loaded.first().first().toBool());
    QVERIFY(prompts.errors.isEmpty());

    const QByteArray expected = "GET http://yandex.ru/yandsearch?rpt=rad&text=url%3D%22"
                                "example.com%22%7Curl%3D%22www.example.com%22 HTTP/1.1";
    QVERIFY2(!m_proxy.requestLines.isEmpty(), "the view sent nothing to the proxy");
    QCOMPARE(m_proxy.requestLines.first(), expected);
    QCOMPARE(form.links().itemIndex(), 0);

    // Keep a picture of the window for a person to look at, when asked to.
    const QString shots = qEnvironmentVariable("PELMIK_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QTest::qWait(500);
        form.grab().save(shots + QStringLiteral("/manual-check.png"));
    }
}

namespace
{

QByteArray requestLine(const QByteArray &entryPart)
{
    return "GET http://yandex.ru/yandsearch?rpt=rad&text=url%3D%22" + entryPart +
           "%22%7Curl%3D%22www." + entryPart + "%22 HTTP/1.1";
}

// The requests for queries, leaving out what the view asks for by itself
// (an icon, say).
QList<QByteArray> queries(const QList<QByteArray> &lines)
{
    QList<QByteArray> result;
    for (const QByteArray &line : lines)
        if (line.contains("/yandsearch?"))
            result << line;
    return result;
}

} // namespace

// Each entry stands first and third in the list, "b.example" between them:
// Start shows the first, Next the second and then the third. What the proxy
// saw is compared byte for byte.
void TestBrowserE2E::entriesThroughStartAndNext_data()
{
    // The entry's part of the address on the wire; empty when refused.
    addQueryAddressRows();
    // Its query is over 2 MiB long, more than the view navigates to.
    QTest::newRow("over-long entry") << QByteArray(1'100'000, 'a') << QByteArray();
}

void TestBrowserE2E::entriesThroughStartAndNext()
{
    QFETCH(QByteArray, entry);
    QFETCH(QByteArray, encoded);

    ScriptedPrompts prompts;
    TForm1 form(&prompts);
    auto *browser = qobject_cast<WebBrowser *>(controlsOf(form).WebBrowser1);
    QVERIFY(browser);
    form.links().append(entry);
    form.links().append("b.example");
    form.links().append(entry);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    m_proxy.requestLines.clear();

    const bool refused = encoded.isEmpty();
    const QByteArray other = requestLine("b.example");
    QSignalSpy loaded(browser->view(), &QWebEngineView::loadFinished);
    const auto press = [&](QPushButton *button, bool loads) {
        loaded.clear();
        button->click();
        if (loads)
            QVERIFY(loaded.wait(60000));
    };

    press(controlsOf(form).Button2, !refused);
    QCOMPARE(form.links().itemIndex(), 0);
    press(controlsOf(form).Button1, true);
    QCOMPARE(form.links().itemIndex(), 1);
    const QUrl shownBefore = browser->view()->url();
    press(controlsOf(form).Button1, !refused);
    QCOMPARE(form.links().itemIndex(), 2);

    if (refused) {
        const QString why = QStringLiteral("The address is at least %1 characters long; the "
                                           "browser view takes at most 2097152")
                                .arg(MakeQueryUrl(entry).size());
        QCOMPARE(prompts.errors, QStringList({why, why}));
        // Nothing was asked for the entry, and the view still shows the
        // page of the entry before it.
        QCOMPARE(queries(m_proxy.requestLines), QList<QByteArray>{other});
        QCOMPARE(browser->view()->url(), shownBefore);
        QCOMPARE(form.links().text(2), entry);
    } else {
        QCOMPARE(prompts.errors, QStringList());
        const QByteArray mine = requestLine(encoded);
        QCOMPARE(queries(m_proxy.requestLines), (QList<QByteArray>{mine, other, mine}));
    }
}

void TestBrowserE2E::refusedNavigationIsReported()
{
    WebBrowser browser;
    try {
        browser.navigate("http://bad host[/");
        QFAIL("an address with a blank in its host was accepted");
    } catch (const Exception &e) {
        QVERIFY(!e.message().isEmpty());
        QVERIFY(!e.message().endsWith(QLatin1Char('.')));
        QVERIFY(!e.message().endsWith(QLatin1Char(' ')));
    }
    QVERIFY(browser.view()->url().isEmpty());
}

PELMIK_WEB_ENGINE_TEST_MAIN(TestBrowserE2E)

#include "tst_browser_e2e.moc"
