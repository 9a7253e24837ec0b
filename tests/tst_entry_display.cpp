// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// How the main window shows an entry: the check list's line and Label6, which
// the automatic run fills. Both show the entry as plain text, clipped to its
// first 1000 characters; the entry's bytes stay as they were loaded.
#include "app/browser_widget.h"
#include "app/unit1.h"
#include "app/window_auto_run_view.h"
#include "linklist/link_list.h"
#include "support/form_controls.h"
#include "support/scripted_prompts.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace pelmik;

namespace
{

class NoBrowser : public BrowserWidget
{
public:
    using BrowserWidget::BrowserWidget;
    void navigate(const QByteArray &) override {}
};

} // namespace

class TestEntryDisplay : public QObject
{
    Q_OBJECT
private slots:
    void shownAsWritten_data();
    void shownAsWritten();
};

void TestEntryDisplay::shownAsWritten_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("shown");

    QTest::newRow("markup") << QByteArray("site.example/<b>bold</b>\n")
                            << QByteArray("site.example/<b>bold</b>")
                            << QStringLiteral("site.example/<b>bold</b>");
    QTest::newRow("entity") << QByteArray("a.example/?a=1&amp;b=2\n")
                            << QByteArray("a.example/?a=1&amp;b=2")
                            << QStringLiteral("a.example/?a=1&amp;b=2");
    QTest::newRow("windows-1251") << QByteArray("http://www.\xef\xf0\xe8\xec\xe5\xf0.\xf0\xf4\r\n")
                                  << QByteArray("\xef\xf0\xe8\xec\xe5\xf0.\xf0\xf4")
                                  << QStringLiteral("пример.рф");
    // Lone CRs do not end lines: the whole file is one entry.
    const QByteArray line = QByteArray("b.example/<i>\r").repeated(200000);
    QTest::newRow("CR-only file of 2.8 MB")
        << line << QByteArray("b.example/<i>").repeated(200000)
        << QStringLiteral("b.example/<i>").repeated(76) + QStringLiteral("b.example/<i…");
}

void TestEntryDisplay::shownAsWritten()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, entry);
    QFETCH(QString, shown);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("links.txt"));
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(file), file.size());
    }

    ScriptedPrompts prompts;
    TForm1 form(&prompts, [](QWidget *parent) { return new NoBrowser(parent); });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    prompts.openAnswers.enqueue(path);
    controlsOf(form).BitBtn1->click();
    QVERIFY(prompts.errors.isEmpty());
    QCOMPARE(form.links().count(), 1);
    QCOMPARE(form.links().text(0), entry);

    const QModelIndex line = controlsOf(form).CheckListBox1->model()->index(0, 0);
    QCOMPARE(line.data(Qt::DisplayRole).toString(), shown);
    QVERIFY(!controlsOf(form).CheckListBox1->grab().isNull()); // the line is painted

    AutoRunControls controls{};
    controls.entry = controlsOf(form).Label6;
    WindowAutoRunView(controls).showEntry(form.links().text(0));
    QCOMPARE(controlsOf(form).Label6->textFormat(), Qt::PlainText);
    QCOMPARE(controlsOf(form).Label6->text(), shown);
    // The label is as wide as its text drawn as written, tags included.
    QLabel asWritten(shown);
    asWritten.setFont(controlsOf(form).Label6->font());
    asWritten.setTextFormat(Qt::PlainText);
    QCOMPARE(controlsOf(form).Label6->width(), asWritten.sizeHint().width());
    QCOMPARE(form.links().text(0), entry);
}

QTEST_MAIN(TestEntryDisplay)
#include "tst_entry_display.moc"
