// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's Load and Export commands: the dialogs they open, the filters
// they offer and the names they remember, driven through scripted dialogs.
#include "app/list_files.h"
#include "linklist/link_list.h"
#include "runtime/errors.h"
#include "support/marked_list.h"
#include "support/scripted_prompts.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace pelmik;

class TestListFiles : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void commandsAndDialogs();
    void loadCommandFailure();
    void unexportedMarks_data();
    void unexportedMarks();

private:
    QString path(const char *name) const { return m_dir->filePath(QString::fromLatin1(name)); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestListFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The three commands through scripted dialogs: cancel, the remembered names,
// the filters, the shared save dialog.
void TestListFiles::commandsAndDialogs()
{
    writeFile(path("first.txt"), "http://www.a.example\nb.example\n");
    writeFile(path("second.php"), "www.c.example\r\n");

    LinkList list;
    ScriptedPrompts prompts;
    ListFiles files(list, prompts);

    // Cancel before anything was chosen.
    files.load();
    QCOMPARE(prompts.openCalls.size(), 1);
    QCOMPARE(prompts.openCalls[0].initial, QString());
    QCOMPARE(prompts.openCalls[0].filters, QStringList({"txt (*.txt)", "php (*.php)"}));
    QCOMPARE(list.count(), 0);

    prompts.openAnswers.enqueue(path("first.txt"));
    files.load();
    QCOMPARE(entries(list), Entries({"a.example", "b.example"}));
    QCOMPARE(files.openFileName(), path("first.txt"));
    list.setBad(1);
    list.setItemIndex(0);

    // A cancelled load starts at the last name and changes nothing.
    prompts.openAnswers.enqueue(std::nullopt);
    files.load();
    QCOMPARE(prompts.openCalls[2].initial, path("first.txt"));
    QCOMPARE(entries(list), Entries({"a.example", "b.example"}));
    QVERIFY(list.isBad(1));
    QCOMPARE(list.itemIndex(), 0);
    QCOMPARE(files.openFileName(), path("first.txt"));

    // Both exports share one remembered name; cancel writes nothing.
    files.exportGood();
    QCOMPARE(prompts.saveCalls.size(), 1);
    QCOMPARE(prompts.saveCalls[0].initial, QString());
    prompts.saveAnswers.enqueue(path("good.txt"));
    files.exportGood();
    QCOMPARE(readFile(path("good.txt")), QByteArray("http://a.example\r\n"));
    prompts.saveAnswers.enqueue(path("bad.txt"));
    files.exportBad();
    QCOMPARE(prompts.saveCalls[2].initial, path("good.txt"));
    QCOMPARE(readFile(path("bad.txt")), QByteArray("http://b.example\r\n"));
    prompts.saveAnswers.enqueue(std::nullopt);
    files.exportGood();
    QCOMPARE(prompts.saveCalls[3].initial, path("bad.txt"));
    QCOMPARE(files.saveFileName(), path("bad.txt"));
    QCOMPARE(readFile(path("good.txt")), QByteArray("http://a.example\r\n"));

    // A second load replaces the list and clears the marks.
    prompts.openAnswers.enqueue(path("second.php"));
    files.load();
    QCOMPARE(entries(list), Entries({"c.example"}));
    QVERIFY(!list.isBad(0));
    QVERIFY(prompts.errors.isEmpty());
}

// A mistyped name: the error reaches the window's boundary, the name is
// remembered for the next dialog, and the list with its marks stays.
void TestListFiles::loadCommandFailure()
{
    LinkList list;
    fillMarked(list);
    ScriptedPrompts prompts;
    ListFiles files(list, prompts);
    prompts.openAnswers.enqueue(path("typo.txt"));
    try {
        files.load();
        QFAIL("no EInOutError");
    } catch (const EInOutError &e) {
        QCOMPARE(e.errorCode(), 2);
        QCOMPARE(errorBoxText(e.message()), QStringLiteral("File not found."));
    }
    verifyMarkedUntouched(list);
    files.load();
    QCOMPARE(prompts.openCalls.last().initial, path("typo.txt"));
}

void TestListFiles::unexportedMarks_data()
{
    // Steps on a loaded list of three entries: "bad N" a check's mark,
    // "toggle N" the user's; the commands through their dialogs, "… to a
    // folder" failing to write, "… cancelled" cancelled, "load missing" a
    // name that does not exist.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("unexported");

    QTest::newRow("loaded, nothing marked") << QStringList{} << 0;
    QTest::newRow("a check's mark and the user's") << QStringList{"bad 0", "toggle 2"} << 2;
    QTest::newRow("set again changes nothing") << QStringList{"bad 1", "bad 1"} << 1;
    QTest::newRow("set and cleared again") << QStringList{"toggle 0", "toggle 0"} << 0;
    QTest::newRow("export bad holds them") << QStringList{"bad 0", "bad 1", "export bad"} << 0;
    QTest::newRow("export good holds them too") << QStringList{"bad 0", "export good"} << 0;
    QTest::newRow("cleared after an export")
        << QStringList{"bad 0", "export bad", "toggle 0", "toggle 1"} << 2;
    QTest::newRow("export that fails") << QStringList{"bad 0", "export bad to a folder"} << 1;
    QTest::newRow("export cancelled") << QStringList{"bad 0", "export bad cancelled"} << 1;
    QTest::newRow("a load replaces them") << QStringList{"bad 0", "bad 2", "load"} << 0;
    QTest::newRow("a load that fails keeps them") << QStringList{"bad 0", "load missing"} << 1;
    QTest::newRow("clear") << QStringList{"bad 0", "clear"} << 0;
}

// How many marks closing the window would lose: those no export or load has
// seen as they are now.
void TestListFiles::unexportedMarks()
{
    QFETCH(QStringList, steps);
    QFETCH(int, unexported);
    writeFile(path("links.txt"), "a.example\nb.example\nc.example\n");
    LinkList list;
    ScriptedPrompts prompts;
    ListFiles files(list, prompts);
    prompts.openAnswers.enqueue(path("links.txt"));
    files.load();
    QCOMPARE(list.count(), 3);

    for (const QString &step : steps) {
        const int i = step.section(u' ', 1).toInt();
        if (step.startsWith(QStringLiteral("bad"))) {
            list.setBad(i);
        } else if (step.startsWith(QStringLiteral("toggle"))) {
            list.setMark(i, !list.isBad(i));
        } else if (step == QStringLiteral("clear")) {
            list.clear();
        } else if (step.startsWith(QStringLiteral("load"))) {
            prompts.openAnswers.enqueue(
                path(step.endsWith("missing") ? "missing.txt" : "links.txt"));
            try {
                files.load();
            } catch (const EInOutError &) {
                QVERIFY(step.endsWith(QStringLiteral("missing")));
            }
        } else {
            if (step.endsWith(QStringLiteral("cancelled")))
                prompts.saveAnswers.enqueue(std::nullopt);
            else
                prompts.saveAnswers.enqueue(
                    step.endsWith(QStringLiteral("folder")) ? m_dir->path() : path("export.txt"));
            try {
                step.contains(QStringLiteral("good")) ? files.exportGood() : files.exportBad();
            } catch (const EInOutError &) {
                QVERIFY(step.endsWith(QStringLiteral("folder")));
            }
        }
    }
    QCOMPARE(list.unexportedMarks(), unexported);
}

QTEST_GUILESS_MAIN(TestListFiles)
#include "tst_list_files.moc"
