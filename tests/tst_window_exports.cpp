// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's three exports as a user makes them: the real window on the X
// display, its button clicked, a name typed into Qt's own save dialog that
// the window opens. Each file holds its own entries alone, byte for byte as
// the export writer puts them, out of a list that holds all three marks.
#include "app/unit1.h"
#include "linklist/link_list.h"
#include "support/fake_browser.h"
#include "support/file_dialog_name.h"
#include "support/form_controls.h"
#include "support/when_shown.h"

#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>

using namespace pelmik;

class TestWindowExports : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void exportThroughDialog_data();
    void exportThroughDialog();

private:
    // The dialogs write their state under the settings folder, and start
    // in the home: both kept away from the user's.
    QTemporaryDir m_config, m_home;
};

void TestWindowExports::initTestCase()
{
    // Qt's own dialog, as a desktop without a platform theme has it.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QVERIFY(m_config.isValid());
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    qputenv("HOME", QFile::encodeName(m_home.path()));
}

void TestWindowExports::exportThroughDialog_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("expected");

    // The list of every case: entries clear, ticked and in the third state,
    // one ticked by the user after the run gave up on it; a Cyrillic path
    // and a kept scheme go out as the list holds them.
    QTest::newRow("Выигрузить хорошие URL")
        << "Button5" << QByteArray("http://good.example\r\nhttp://good.example/путь\r\n");
    QTest::newRow("Выгрузить битые URL")
        << "Button6" << QByteArray("http://bad.example\r\nhttp://ticked-after.example\r\n");
    QTest::newRow("Выгрузить непроверенные URL")
        << "Button10" << QByteArray("http://odd.example/жк\r\nhttp://https://kept.example\r\n");
}

void TestWindowExports::exportThroughDialog()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, expected);

    TForm1 form(nullptr, [](QWidget *parent) { return new FakeBrowser(parent); });
    LinkList &links = form.links();
    for (const char *entry : {"good.example", "bad.example", "odd.example/жк", "good.example/путь",
                              "https://kept.example", "ticked-after.example"})
        links.append(entry);
    links.setBad(1);
    links.setUnjudged(2);
    links.setUnjudged(4);
    links.setUnjudged(5);
    links.setBad(5);
    QCOMPARE(links.unexportedMarks(), 4);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QTemporaryDir out;
    QVERIFY(out.isValid());
    const QString name = out.filePath(QStringLiteral("export.txt"));
    bool saving = false;
    WhenShown<QFileDialog> dialog([&](QFileDialog *d) {
        saving = d->acceptMode() == QFileDialog::AcceptSave;
        chooseName(d, name);
    });
    formControl<QPushButton>(form, qPrintable(button))->click();
    QVERIFY(dialog.seen);
    QVERIFY(saving);

    QFile file(name);
    QVERIFY2(file.open(QIODevice::ReadOnly), "the dialog did not take the name");
    QCOMPARE(file.readAll(), expected);
    // Each export holds every mark: what is not in it is in the others.
    QCOMPARE(links.unexportedMarks(), 0);
}

QTEST_MAIN(TestWindowExports)
#include "tst_window_exports.moc"
