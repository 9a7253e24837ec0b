// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The check list as a screen reader reads it: the real window on the X
// display, on an accessibility bus of its own, read over AT-SPI by another
// process, as Orca reads it. Each line says whether its box is clear,
// ticked or partly checked ("не удалось проверить").
#include "app/unit1.h"
#include "linklist/link_list.h"
#include "support/fake_browser.h"

#include <QProcess>
#include <QtTest>

using namespace pelmik;

class TestListScreenReader : public QObject
{
    Q_OBJECT
private slots:
    void linesOverAtSpi();
};

void TestListScreenReader::linesOverAtSpi()
{
    TForm1 form(nullptr, [](QWidget *parent) { return new FakeBrowser(parent); });
    LinkList &links = form.links();
    for (const char *entry : {"clear.example", "bad.example", "odd.example"})
        links.append(entry);
    links.setBad(1);
    links.setUnjudged(2);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // The reader asks, and the window answers from its event loop, which
    // runs while the test waits.
    QProcess reader;
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {qEnvironmentVariable("PELMIK_A11Y_READER"),
                  QString::number(QCoreApplication::applicationPid())});
    QVERIFY(reader.waitForStarted(10000));
    const bool ended =
        QTest::qWaitFor([&] { return reader.state() == QProcess::NotRunning; }, 90000);
    if (!ended) {
        reader.kill();
        reader.waitForFinished(5000);
    }
    QVERIFY2(ended, "the reader did not finish");
    QCOMPARE(reader.exitCode(), 0);
    const QStringList said =
        QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(said, QStringList({"list item | clear.example | not checked | не отмечена",
                                "list item | bad.example | checked | битая",
                                "list item | odd.example | mixed | не удалось проверить"}));
}

QTEST_MAIN(TestListScreenReader)
#include "tst_list_screen_reader.moc"
