// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's real file dialogs (Qt's own, not the desktop's), driven by
// keys as a user would: the open dialog's filters, a name that does not
// exist, the question before a file is replaced, and the filter kept for the
// next dialog. A dialog still open at its deadline is closed, so a failing
// step cannot hang the test.
#include "app/app_title.h"
#include "app/unit1.h"
#include "app/window_prompts.h"
#include "linklist/link_list.h"
#include "support/fake_browser.h"
#include "support/file_dialog_name.h"
#include "support/form_controls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <sys/inotify.h>
#include <unistd.h>

using namespace pelmik;

namespace
{

constexpr int Deadline = 10000;

// The modal widget of that kind once it is up, or nullptr at the deadline.
template <class T> T *waitForModal()
{
    QDeadlineTimer deadline(Deadline);
    while (!deadline.hasExpired()) {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget()); w && w->isVisible()) {
            // Keys go where the user's would: to the active window.
            w->activateWindow();
            if (!QTest::qWaitForWindowActive(w, int(deadline.remainingTime())))
                return nullptr;
            return w;
        }
        QTest::qWait(10);
    }
    return nullptr;
}

// Runs the user's part while the dialog's own event loop runs; whatever the
// part leaves open is closed at the deadline.
class User
{
public:
    explicit User(std::function<void()> part)
    {
        QTimer::singleShot(0, [part] { part(); });
        m_closer.setSingleShot(true);
        QObject::connect(&m_closer, &QTimer::timeout, [] {
            while (QWidget *w = QApplication::activeModalWidget()) {
                qWarning("closing a dialog left open: %s", w->metaObject()->className());
                if (auto *dialog = qobject_cast<QDialog *>(w))
                    dialog->reject();
                else
                    w->close();
            }
        });
        m_closer.start(3 * Deadline);
    }

private:
    QTimer m_closer;
};

// What a yes/no question box showed, and how ask() came back once the box
// was answered: by the key, or with 0 by a click on "Да".
struct AnsweredQuestion {
    QString caption, text, yes, no, focused;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool answer = false;
};

AnsweredQuestion answerQuestion(int key, const std::function<bool()> &ask)
{
    AnsweredQuestion q;
    User user([&] {
        QMessageBox *box = waitForModal<QMessageBox>();
        QVERIFY(box);
        q.caption = box->windowTitle();
        q.text = box->text();
        q.icon = box->icon();
        q.yes = box->button(QMessageBox::Yes)->text();
        q.no = box->button(QMessageBox::No)->text();
        if (QApplication::focusWidget())
            q.focused = QApplication::focusWidget()->property("text").toString();
        if (key == 0)
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    });
    q.answer = ask();
    return q;
}

// Replaces the name in the dialog's name field and presses Enter.
void typeNameAndEnter(QFileDialog *dialog, const QString &name)
{
    pelmik::typeNameAndEnter(nameEdit(dialog), name);
}

} // namespace

class TestWindowPrompts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void openDialogFilters();
    void nameThatDoesNotExist();
    void replaceQuestion_data();
    void replaceQuestion();
    void chosenFilterIsKept();
    void specialFilesDoNotBlock();
    void errorBoxShowsPlainText();
    void closeQuestion_data();
    void closeQuestion();
    void discardQuestion_data();
    void discardQuestion();

private:
    const QStringList filters{QStringLiteral("txt (*.txt)"), QStringLiteral("php (*.php)")};
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestWindowPrompts::initTestCase()
{
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void TestWindowPrompts::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestWindowPrompts::openDialogFilters()
{
    WindowPrompts prompts(nullptr);
    QStringList offered;
    QString chosen;
    QString startName;
    User user([&] {
        QFileDialog *dialog = waitForModal<QFileDialog>();
        QVERIFY(dialog);
        offered = dialog->nameFilters();
        chosen = dialog->selectedNameFilter();
        startName = nameEdit(dialog)->text();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    const auto answer = prompts.openFileName(m_dir->filePath("last.txt"), filters);
    QCOMPARE(answer, std::nullopt);
    QCOMPARE(offered, filters);
    QCOMPARE(chosen, filters.first());
    QCOMPARE(startName, QStringLiteral("last.txt"));
}

void TestWindowPrompts::nameThatDoesNotExist()
{
    WindowPrompts prompts(nullptr);
    const QString missing = m_dir->filePath("missing.txt");
    User user([&] {
        QFileDialog *dialog = waitForModal<QFileDialog>();
        QVERIFY(dialog);
        typeNameAndEnter(dialog, missing);
    });
    QCOMPARE(prompts.openFileName(QString(), filters), std::optional<QString>(missing));
}

void TestWindowPrompts::replaceQuestion_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("yes") << true;
    QTest::newRow("no, then cancel") << false;
}

// An existing file is replaced only after a question: one wrong name must
// not destroy the user's input list.
void TestWindowPrompts::replaceQuestion()
{
    QFETCH(bool, replace);
    const QString existing = m_dir->filePath("links.txt");
    {
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    WindowPrompts prompts(nullptr);
    bool asked = false;
    // The question is a box of its own, modal over the dialog while Enter is
    // still being handled: the answer is given from that box's event loop.
    const auto answerQuestion = [&] {
        QMessageBox *question = waitForModal<QMessageBox>();
        QVERIFY(question);
        asked = true;
        QAbstractButton *button = question->button(replace ? QMessageBox::Yes : QMessageBox::No);
        QVERIFY(button);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
    };
    User user([&] {
        QFileDialog *dialog = waitForModal<QFileDialog>();
        QVERIFY(dialog);
        QTimer::singleShot(0, answerQuestion);
        typeNameAndEnter(dialog, existing);
        if (!replace) {
            QFileDialog *still = waitForModal<QFileDialog>();
            QCOMPARE(still, dialog);
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    });
    const auto answer = prompts.saveFileName(QString());
    QVERIFY(asked);
    QCOMPARE(answer, replace ? std::optional<QString>(existing) : std::nullopt);
}

// The filter chosen in one open dialog is where the next one starts, for the
// program's run: a new window starts at "txt" again. A cancelled dialog keeps
// nothing.
void TestWindowPrompts::chosenFilterIsKept()
{
    WindowPrompts prompts(nullptr);
    const QString name = m_dir->filePath("list.php");
    User choosePhp([&] {
        QFileDialog *dialog = waitForModal<QFileDialog>();
        QVERIFY(dialog);
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        types->setFocus();
        QTest::keyClick(types, Qt::Key_Down);
        QCOMPARE(dialog->selectedNameFilter(), filters.at(1));
        typeNameAndEnter(dialog, name);
    });
    QCOMPARE(prompts.openFileName(QString(), filters), std::optional<QString>(name));

    const auto chosenIn = [&](WindowPrompts &p, Qt::Key key) {
        QString chosen;
        User look([&] {
            QFileDialog *dialog = waitForModal<QFileDialog>();
            QVERIFY(dialog);
            chosen = dialog->selectedNameFilter();
            auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            types->setFocus();
            QTest::keyClick(types, key);
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        p.openFileName(name, filters);
        return chosen;
    };
    QCOMPARE(chosenIn(prompts, Qt::Key_Up), filters.at(1));
    QCOMPARE(chosenIn(prompts, Qt::Key_Up), filters.at(1)); // the cancelled "txt" is not kept
    WindowPrompts nextRun(nullptr);
    QCOMPARE(chosenIn(nextRun, Qt::Key_Down), filters.at(0));
}

// Typed into the open dialog, "/proc/" lists files that block whoever reads
// them (/proc/kmsg, for root, once the kernel's messages are read). The
// dialog tells the kind of a file without opening it: it keeps answering,
// lists the next folder typed, opens none of that folder's files, and
// closes.
void TestWindowPrompts::specialFilesDoNotBlock()
{
    QVERIFY2(::geteuid() == 0, "needs root, to whom /proc/kmsg is readable");
    for (const char *name : {"after.txt", "no-suffix", "page.html"}) {
        QFile file(m_dir->filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html><body>hghltd</body></html>\n");
    }
    // Every open of a file in the folder, by anyone, is reported here.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
    QVERIFY(::inotify_add_watch(watch, QFile::encodeName(m_dir->path()).constData(), IN_OPEN) >= 0);

    WindowPrompts prompts(nullptr);
    bool listed = false;
    User user([&] {
        QFileDialog *dialog = waitForModal<QFileDialog>();
        QVERIFY(dialog);
        QLineEdit *edit = nameEdit(dialog);
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("/proc/"));
        // The completer asks for the folder's entries, and their kinds, on
        // the dialog's file-information thread.
        QTest::qWait(2000);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, m_dir->path() + u'/');
        listed = QTest::qWaitFor(
            [&] {
                QCompleter *completer = edit->completer();
                if (!completer)
                    return false;
                for (int row = 0; row < completer->completionCount(); ++row) {
                    completer->setCurrentRow(row);
                    if (completer->currentCompletion().endsWith(QStringLiteral("after.txt")))
                        return true;
                }
                return false;
            },
            Deadline);
        // Time for the kinds and icons of the folder's files to be found.
        QTest::qWait(1000);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(prompts.openFileName(QString(), filters), std::nullopt);
    QVERIFY(listed);
    QVERIFY2(clock.elapsed() < 3 * Deadline, qPrintable(QString::number(clock.elapsed())));

    QStringList opened;
    alignas(inotify_event) char events[4096];
    ssize_t n;
    while ((n = ::read(watch, events, sizeof events)) > 0) {
        for (char *at = events; at < events + n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(at);
            if (event->len > 0)
                opened << QFile::decodeName(event->name);
            at += sizeof(inotify_event) + event->len;
        }
    }
    QVERIFY2(opened.isEmpty(), qPrintable(opened.join(u' ')));
}

// An error message may quote an entry; the box shows it as written.
void TestWindowPrompts::errorBoxShowsPlainText()
{
    WindowPrompts prompts(nullptr);
    Qt::TextFormat format = Qt::AutoText;
    QString text;
    User user([&] {
        QMessageBox *box = waitForModal<QMessageBox>();
        QVERIFY(box);
        format = box->textFormat();
        text = box->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    prompts.showError(QStringLiteral("<b>a.example</b>"));
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(text, QStringLiteral("<b>a.example</b>."));
}

void TestWindowPrompts::closeQuestion_data()
{
    QTest::addColumn<int>("key"); // 0: the "Да" button clicked
    QTest::addColumn<bool>("closes");
    QTest::newRow("Return at once keeps the window") << int(Qt::Key_Return) << false;
    QTest::newRow("Escape keeps the window") << int(Qt::Key_Escape) << false;
    QTest::newRow("\"Да\" closes") << 0 << true;
}

// The question before marks are lost: a habitual Return or Escape keeps them.
void TestWindowPrompts::closeQuestion()
{
    QFETCH(int, key);
    QFETCH(bool, closes);
    QWidget owner;
    WindowPrompts prompts(&owner);
    const AnsweredQuestion q = answerQuestion(key, [&] { return prompts.confirmClose(12); });
    QCOMPARE(q.answer, closes);
    QCOMPARE(q.caption, applicationTitle());
    QCOMPARE(q.text,
             QStringLiteral("Не выгружено отметок: 12.\nОни будут потеряны. Закрыть программу?"));
    QCOMPARE(q.icon, QMessageBox::Question);
    QCOMPARE(q.yes, QStringLiteral("Да"));
    QCOMPARE(q.no, QStringLiteral("Нет"));
    // Return goes to the button that has the focus: the one that keeps.
    QCOMPARE(q.focused, q.no);
}

void TestWindowPrompts::discardQuestion_data()
{
    QTest::addColumn<int>("marks");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("key"); // 0: the "Да" button clicked
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("goesOn");

    const QString lost = QStringLiteral("Не выгружено отметок: 7.\nОни будут потеряны.");
    const QString run = QStringLiteral("Идёт автопроверка. Она будет остановлена.");
    const QString next = QStringLiteral("Продолжить?");
    QTest::newRow("marks, Return at once keeps them")
        << 7 << false << int(Qt::Key_Return) << lost + u'\n' + next << false;
    QTest::newRow("a run, Escape keeps it")
        << 0 << true << int(Qt::Key_Escape) << run + u'\n' + next << false;
    QTest::newRow("both, \"Да\" goes on")
        << 7 << true << 0 << lost + u'\n' + run + u'\n' + next << true;
}

// The question before a Load or a Clear, in the close question's style.
void TestWindowPrompts::discardQuestion()
{
    QFETCH(int, marks);
    QFETCH(bool, running);
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(bool, goesOn);
    QWidget owner;
    WindowPrompts prompts(&owner);
    const AnsweredQuestion q =
        answerQuestion(key, [&] { return prompts.confirmDiscard(marks, running); });
    QCOMPARE(q.answer, goesOn);
    QCOMPARE(q.caption, applicationTitle());
    QCOMPARE(q.text, text);
    QCOMPARE(q.icon, QMessageBox::Question);
    QCOMPARE(q.focused, QStringLiteral("Нет"));
}

QTEST_MAIN(TestWindowPrompts)
#include "tst_window_prompts.moc"
