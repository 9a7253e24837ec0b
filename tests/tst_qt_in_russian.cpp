// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The parts of the real window that Qt draws itself speak Russian whatever
// the locale (the test runs with LANG=C): the open and save dialogs, Qt's own
// ones, read through Qt's API; the program's own box keeps its "OK". The
// dialogs start where a user keeps files, never in the working folder, which
// here is "/" as for a program started from the desktop's menu.
#include "app/qt_translations.h"
#include "app/unit1.h"
#include "support/fake_browser.h"
#include "support/file_dialog_name.h"
#include "support/form_controls.h"
#include "support/when_shown.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace pelmik;

namespace
{

constexpr int Deadline = 20000;

QAbstractButton *dialogButton(QFileDialog *dialog, QDialogButtonBox::StandardButton which)
{
    auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    return box ? box->button(which) : nullptr;
}

struct Window {
    std::unique_ptr<TForm1> form;
    Window()
    {
        // The real dialogs and boxes; only the browser view is a stand-in.
        form = std::make_unique<TForm1>(nullptr,
                                        [](QWidget *parent) { return new FakeBrowser(parent); });
        form->show();
    }
};

} // namespace

class TestQtInRussian : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void dialogsInRussian_data();
    void dialogsInRussian();
    void startFolder_data();
    void startFolder();
    void ownBoxSaysOk();

private:
    // Qt keeps the settings folder it finds first for the whole process, and
    // the file dialogs write their state there as they close: a folder made
    // per case came back in the temporary folder after the case removed it.
    QTemporaryDir m_config;
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestQtInRussian::initTestCase()
{
    QVERIFY2(QLocale().language() != QLocale::Russian, "the test is to run in another locale");
    // Qt's own dialogs, as a desktop without a platform theme has them.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    installQtTranslations(*qApp);
    QVERIFY(QDir::setCurrent(QStringLiteral("/")));
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

// A home of its own for each case, without the desktop's folder names.
void TestQtInRussian::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    QVERIFY(QDir(m_home->path()).mkpath(QStringLiteral("home")));
    qputenv("HOME", QFile::encodeName(m_home->filePath(QStringLiteral("home"))));
}

void TestQtInRussian::dialogsInRussian_data()
{
    QTest::addColumn<QString>("button"); // the window's button that opens it
    QTest::addColumn<int>("accept");     // QDialogButtonBox::StandardButton
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("acceptText");
    QTest::newRow("open, \"Загрузить URLs\"")
        << "BitBtn1" << int(QDialogButtonBox::Open) << "Открыть"
        << "&Открыть";
    QTest::newRow("save, \"Выигрузить хорошие URL\"")
        << "Button5" << int(QDialogButtonBox::Save) << "Сохранить как"
        << "&Сохранить";
}

void TestQtInRussian::dialogsInRussian()
{
    QFETCH(QString, button);
    QFETCH(int, accept);
    QFETCH(QString, title);
    QFETCH(QString, acceptText);

    Window window;
    QString seenTitle, seenCancel, seenAccept;
    WhenShown<QFileDialog> look([&](QFileDialog *dialog) {
        seenTitle = dialog->windowTitle();
        if (QAbstractButton *b = dialogButton(dialog, QDialogButtonBox::Cancel))
            seenCancel = b->text();
        if (QAbstractButton *b = dialogButton(dialog, QDialogButtonBox::StandardButton(accept)))
            seenAccept = b->text();
        dialog->reject();
    });
    formControl<QPushButton>(*window.form, qPrintable(button))->click();
    QVERIFY(look.seen);
    QCOMPARE(seenTitle, title);
    QCOMPARE(seenCancel, QStringLiteral("Отмена"));
    QCOMPARE(seenAccept, acceptText);
}

void TestQtInRussian::startFolder_data()
{
    QTest::addColumn<bool>("documents");   // the home has a Documents folder
    QTest::addColumn<QString>("chosen");   // a name chosen before, below the home
    QTest::addColumn<QString>("expected"); // the folder the dialog starts in, below the home

    QTest::newRow("home") << false << QString() << QString();
    QTest::newRow("its documents folder") << true << QString() << QStringLiteral("Documents");
    QTest::newRow("after a choice, the last name")
        << true << QStringLiteral("lists/links.txt") << QStringLiteral("lists");
}

void TestQtInRussian::startFolder()
{
    QFETCH(bool, documents);
    QFETCH(QString, chosen);
    QFETCH(QString, expected);

    const QDir home(m_home->filePath(QStringLiteral("home")));
    if (documents)
        QVERIFY(home.mkpath(QStringLiteral("Documents")));
    Window window;
    QPushButton *load = formControl<QPushButton>(*window.form, "BitBtn1");
    if (!chosen.isEmpty()) {
        QVERIFY(home.mkpath(QFileInfo(chosen).path()));
        QFile file(home.filePath(chosen));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        WhenShown<QFileDialog> choose(
            [&](QFileDialog *dialog) { chooseName(dialog, home.filePath(chosen), Deadline / 4); });
        load->click();
        QVERIFY(choose.seen);
    }

    QString folder, name;
    WhenShown<QFileDialog> look([&](QFileDialog *dialog) {
        folder = dialog->directory().absolutePath();
        name = dialog->selectedFiles().value(0);
        dialog->reject();
    });
    load->click();
    QVERIFY(look.seen);
    QCOMPARE(folder, QDir::cleanPath(home.filePath(expected)));
    if (!chosen.isEmpty())
        QCOMPARE(name, home.filePath(chosen));
}

// Qt's translation could give OK a word of its own; the program's boxes say
// "OK" as they always did.
void TestQtInRussian::ownBoxSaysOk()
{
    Window window;
    const QString missing = QDir(m_home->path()).filePath(QStringLiteral("missing.txt"));
    WhenShown<QFileDialog> choose(
        [&](QFileDialog *dialog) { chooseName(dialog, missing, Deadline / 4); });
    QString text, ok;
    WhenShown<QMessageBox> box([&](QMessageBox *b) {
        text = b->text();
        if (QAbstractButton *button = b->button(QMessageBox::Ok))
            ok = button->text();
        b->accept();
    });
    formControl<QPushButton>(*window.form, "BitBtn1")->click();
    QVERIFY(choose.seen);
    QVERIFY(box.seen);
    QCOMPARE(text, QStringLiteral("File not found."));
    QCOMPARE(ok, QStringLiteral("OK"));
}

QTEST_MAIN(TestQtInRussian)
#include "tst_qt_in_russian.moc"
