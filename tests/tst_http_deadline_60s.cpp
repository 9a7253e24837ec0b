// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The whole-fetch deadline as the program ships it: a server that trickles
// one byte a second would hold a fetch for hours; it fails after a minute.
#include "http/http_client.h"
#include "runtime/errors.h"
#include "support/scripted_server.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace pelmik;

class TestHttpDeadline60s : public QObject
{
    Q_OBJECT

private slots:
    void trickledHeaderFailsAfterAMinute();
};

void TestHttpDeadline60s::trickledHeaderFailsAfterAMinute()
{
    ScriptedServer server;
    // Stops after three minutes with a close, should the deadline not hold.
    server.enqueue(Script().send("HTTP/1.1 200 OK\r\n").trickle("X-Slow: y\r\n", 1000, 180000));
    HttpClient client;
    QString error;
    QElapsedTimer clock;
    clock.start();
    try {
        client.get(server.url("/"));
    } catch (const Exception &e) {
        error = e.message();
    }
    QCOMPARE(error, QString("Socket Error # 10060\r\nConnection timed out."));
    // Neither before the minute nor at the three-minute close.
    QVERIFY2(clock.elapsed() >= 59000 && clock.elapsed() < 120000,
             qPrintable(QString::number(clock.elapsed())));
}

QTEST_GUILESS_MAIN(TestHttpDeadline60s)
#include "tst_http_deadline_60s.moc"
