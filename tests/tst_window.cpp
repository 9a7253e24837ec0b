// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/app_title.h"
#include "app/labeled_edit.h"
#include "app/start_up.h"
#include "app/unit1.h"
#include "app/web_label.h"
#include "app/window_prompts.h"
#include "linklist/link_list.h"
#include "runtime/interval_timer.h"
#include "support/fake_browser.h"
#include "support/form_controls.h"
#include "support/scripted_prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>
#include <functional>
#include <stdexcept>

using namespace pelmik;

namespace
{

// Builds a real TForm1 around scripted dialogs and a fake browser. A test queues the answers,
// clicks the form's buttons and then reads what happened from the prompts, the browser and the
// form's links. Members are destroyed in reverse order, so the form goes before the prompts it
// points to; keep `form` last.
struct Fixture {
    ScriptedPrompts prompts;
    FakeBrowser *browser = nullptr;
    std::unique_ptr<TForm1> form;

    Fixture()
    {
        // The form calls the factory with the parent for its browser, and the lambda notes the
        // result so that tests can read `visited`. It captures `this`, so a Fixture must stay
        // where it was built.
        form = std::make_unique<TForm1>(&prompts, [this](QWidget *parent) {
            browser = new FakeBrowser(parent);
            return browser;
        });
    }

    // Loads a list the way a user does: writes the bytes to links.txt, queues that path as the
    // next answer of the open dialog and clicks the load button. A second call overwrites the same
    // file. It returns void because QVERIFY leaves the function with a plain return.
    void load(const QByteArray &bytes, QTemporaryDir &dir)
    {
        const QString path = dir.filePath(QStringLiteral("links.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing flushes the bytes to disk before the form opens the same path.
        file.close();
        // The answer has to be queued before the click, since the dialog is asked while click() is
        // still running.
        prompts.openAnswers.enqueue(path);
        controlsOf(form).BitBtn1->click();
    }
};

// Prompts whose open dialog fails with whatever the test hands it, for the
// failures that are not the program's own exceptions.
struct ThrowingPrompts : ScriptedPrompts {
    // Runs in place of the dialog and is expected to throw. If it returned normally, the dialog
    // would hand back no file name.
    std::function<void()> fail;
    std::optional<QString> openFileName(const QString &, const QStringList &) override
    {
        fail();
        return std::nullopt;
    }
};

// Closes the next modal box when it appears and reports what it showed. It
// looks for the box until the deadline and then gives up, so a box that never
// comes fails the test instead of polling for ever; the record being a QObject
// stops the polling when the test leaves early.
struct BoxSeen : QObject {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool seen = false;
};

// Must be called before the code that opens the box, because a modal box blocks its caller; the
// timer then fires inside the box's own event loop. Each try comes 50 ms after the last and passes
// the same deadline on, so all tries together share the 10 seconds instead of getting 10 seconds
// each.
void closeNextBox(BoxSeen *seen, int key = Qt::Key_Return,
                  QDeadlineTimer deadline = QDeadlineTimer(10000))
{
    QTimer::singleShot(50, seen, [seen, key, deadline] {
        // The cast gives null both when no modal widget is up and when it is something other than
        // a message box; either way the search goes on until the deadline.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            if (!deadline.hasExpired())
                closeNextBox(seen, key, deadline);
            return;
        }
        // Everything is recorded before the key is sent, because the key closes the box and it may
        // not outlive that.
        seen->seen = true;
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        QTest::keyClick(box, Qt::Key(key));
    });
}

} // namespace

class TestWindow : public QObject
{
    Q_OBJECT
private slots:
    void startState();
    void geometry_data();
    void geometry();
    void addedBoxesInFreeSpace_data();
    void addedBoxesInFreeSpace();
    void tabOrder();
    void returnPressesTheFocusedButton_data();
    void returnPressesTheFocusedButton();
    void panelIsSkyBlue();
    void flatControlsHaveOnePixelLine_data();
    void flatControlsHaveOnePixelLine();
    void emptyListButtons();
    void loadFailureKeepsList();
    void replacingTheListAsks_data();
    void replacingTheListAsks();
    void foreignFailuresStayInTheHandler_data();
    void foreignFailuresStayInTheHandler();
    void markBadWithoutSelection();
    void marksToggleByClickAndSpace();
    void longListReachesItsEndAtOnce();
    void realErrorBox();
    void applicationErrorExitsWithOne();
    void closingTheWindowExitsWithZero();
    void applicationTitleRule_data();
    void applicationTitleRule();
};

void TestWindow::startState()
{
    Fixture f;
    TForm1 &w = *f.form;
    QCOMPARE(w.windowTitle(), QStringLiteral("Pelmik 1.02"));
    QCOMPARE(w.windowIconText(), applicationTitle());
    QCOMPARE(w.objectName(), QStringLiteral("Form1"));
    QCOMPARE(w.links().count(), 0);
    // -1 stands for no selected line.
    QCOMPARE(w.links().itemIndex(), -1);
    QVERIFY(f.browser->visited.isEmpty());
    QCOMPARE(controlsOf(w).Label6->text(), QString());
    QCOMPARE(controlsOf(w).ProgressBar1->minimum(), 0);
    QCOMPARE(controlsOf(w).ProgressBar1->maximum(), 100);
    QCOMPARE(controlsOf(w).ProgressBar1->value(), 0);
    QCOMPARE(controlsOf(w).LabeledEdit1->text(), QStringLiteral("5000"));
    QCOMPARE(controlsOf(w).LabeledEdit6->text(), QStringLiteral("4000"));
    for (QLineEdit *e :
         {(QLineEdit *)controlsOf(w).LabeledEdit2, (QLineEdit *)controlsOf(w).LabeledEdit3,
          (QLineEdit *)controlsOf(w).LabeledEdit4, (QLineEdit *)controlsOf(w).LabeledEdit5})
        QVERIFY(e->text().isEmpty());
    QCOMPARE(controlsOf(w).LabeledEdit5->echoMode(), QLineEdit::Password);
    QVERIFY(!controlsOf(w).CheckBox1->isChecked());
    QVERIFY(!controlsOf(w).CheckBox2->isChecked());
    QVERIFY(!controlsOf(w).CheckBox3->isChecked());
    QVERIFY(!controlsOf(w).CheckBox4->isChecked());
    QVERIFY(!controlsOf(w).Timer1->enabled());
    // The idle timer already holds the same 5000 that LabeledEdit1 shows as its starting text.
    QCOMPARE(controlsOf(w).Timer1->interval(), 5000u);
    // Before show() isVisible() is false for every child, so it would prove nothing here;
    // isHidden() tells that this control was itself hidden. Once the window is up, isVisible()
    // becomes a real check.
    QVERIFY(controlsOf(w).RichEdit1->isHidden());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!controlsOf(w).RichEdit1->isVisible());
    QCOMPARE(w.size(), QSize(1080, 737));
}

void TestWindow::geometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("text");

    // A row is a name, a rectangle of x, y, width and height, and perhaps a text. Leaving the text
    // out gives a null QString, and geometry() then skips the text check; passing "" gives an
    // empty but non-null one, so the control is checked to show nothing. The name doubles as the
    // object name to look up. A width of -1 means the width is not checked.
    const auto row = [](const char *name, QRect rect, const char *text = nullptr) {
        QTest::newRow(name) << QString::fromLatin1(name) << rect
                            << (text ? QString::fromUtf8(text) : QString());
    };
    row("Button1", {472, 344, 75, 25}, "Далее");
    row("Button2", {272, 8, 75, 25}, "Начать");
    // Its top, 761, is below the window's height of 737, and the control is hidden as well; its
    // geometry can be checked all the same.
    row("RichEdit1", {48, 761, 993, 17});
    row("LabeledEdit1", {312, 442, 121, 19}, "5000");
    // An edit's label sits directly on the edit: the top at 429 plus the height of 13 gives 442,
    // the top of LabeledEdit1. The other edit labels follow the same sum, for example 529 + 13 =
    // 542.
    row("LabeledEdit1Label", {312, 429, -1, 13}, "Задержка обращения (мс)");
    row("BitBtn1", {22, 472, 97, 25}, "Загрузить URLs");
    row("CheckListBox1", {8, 8, 257, 433});
    row("WebBrowser1", {280, 40, 761, 297});
    row("Button3", {552, 344, 185, 25}, "Пометить плохую");
    row("Button4", {136, 472, 97, 25}, "Очистить ссылки");
    row("Button7", {312, 474, 153, 25}, "Старт автомата");
    row("Button5", {32, 504, 193, 25}, "Выигрузить хорошие URL");
    row("Button6", {32, 536, 193, 25}, "Выгрузить битые URL");
    row("Button10", {32, 568, 193, 25}, "Выгрузить непроверенные URL");
    row("ProgressBar1", {312, 503, 321, 17});
    row("LabeledEdit2", {424, 542, 121, 19}, "");
    row("LabeledEdit2Label", {424, 529, -1, 13}, "IP прокси");
    row("LabeledEdit3", {552, 542, 121, 19}, "");
    row("LabeledEdit3Label", {552, 529, -1, 13}, "Порт прокси");
    row("LabeledEdit4", {424, 580, 121, 19}, "");
    row("LabeledEdit4Label", {424, 567, -1, 13}, "Логин прокси");
    row("LabeledEdit5", {552, 580, 121, 19}, "");
    row("LabeledEdit5Label", {552, 567, -1, 13}, "Пароль прокси");
    row("CheckBox1", {312, 536, 97, 17}, "Юзать прокси");
    row("CheckBox2", {312, 584, 97, 17}, "Аунтефикация");
    row("CheckBox3", {312, 560, 97, 17}, "HTTPS");
    row("CheckBox4", {424, 400, 110, 17}, "Через браузер");
    row("Button8", {472, 473, 57, 25}, "Пауза");
    row("Button9", {536, 473, 73, 25}, "Продолжить");
    row("LabeledEdit6", {464, 442, 121, 19}, "4000");
    row("LabeledEdit6Label", {464, 429, -1, 13}, "Случайная добавка до");
    row("Bevel1", {268, 4, 789, 381});
    row("Bevel2", {269, 384, 409, 241});
    row("Label2", {360, 8, 129, 24}, "Ручной режим");
    row("Label3", {288, 392, 117, 24}, "АВТО режим");
    row("Label4", {8, 624, 547, 24}, "Галочками помечены \"битые\" ссылки (которых нет в яндекс)");
    row("Label7", {8, 648, 1040, 16},
        "Внимание!!! Яндекс иногда может определить, что юзается софт. Для этого после "
        "проверки выгрузите список битых ссылок и проверьте его в ручном режиме!");
    row("Label5", {280, 605, 53, 13}, "Проверка:");
    row("Label6", {336, 606, 3, 13}, "");
}

void TestWindow::geometry()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    QFETCH(QString, text);

    Fixture f;
    auto *widget = f.form->findChild<QWidget *>(name);
    QVERIFY2(widget, qPrintable(name));
    // x() and y() are relative to the parent, so the table's numbers are window coordinates only
    // while each control is a direct child of the form.
    QCOMPARE(widget->parentWidget(), f.form.get());
    QCOMPARE(widget->x(), rect.x());
    QCOMPARE(widget->y(), rect.y());
    if (rect.width() >= 0) // an edit's label is as wide as its text
        QCOMPARE(widget->width(), rect.width());
    QCOMPARE(widget->height(), rect.height());

    if (text.isNull())
        return;
    // A widget that is neither button, label nor line edit leaves this empty, so a row that gives
    // such a widget a text would fail.
    QString shown;
    if (auto *b = qobject_cast<QAbstractButton *>(widget))
        shown = b->text();
    else if (auto *l = qobject_cast<QLabel *>(widget))
        shown = l->text();
    else if (auto *e = qobject_cast<QLineEdit *>(widget))
        shown = e->text();
    QCOMPARE(shown, text);
}

// The controls beyond the original window sit inside the automatic run's
// frame and cover none of the others, nor each other.
void TestWindow::addedBoxesInFreeSpace_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("HTTPS") << QStringLiteral("CheckBox3");
    QTest::newRow("Через браузер") << QStringLiteral("CheckBox4");
}

void TestWindow::addedBoxesInFreeSpace()
{
    QFETCH(QString, name);
    Fixture f;
    TForm1 &w = *f.form;
    auto *added = w.findChild<QWidget *>(name);
    QVERIFY(added);
    const QRect box = added->geometry();
    // The whole box must be inside the frame. Bevel2 covers columns 269 to 677 and rows 384 to
    // 624; CheckBox4, for example, covers columns 424 to 533 and rows 400 to 416.
    QVERIFY(controlsOf(w).Bevel2->geometry().contains(box));
    // Only direct children are compared, because geometry() is relative to the parent and
    // rectangles of deeper widgets would be in other coordinates.
    for (QWidget *other : w.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // The frame surrounds the box by design, and hidden controls take up no visible space.
        // isHidden() works here although the form is never shown.
        if (other == added || other == controlsOf(w).Bevel2 || other->isHidden())
            continue;
        QVERIFY2(!other->geometry().intersects(box), qPrintable(other->objectName()));
    }
    // The caption fits the box.
    auto *button = qobject_cast<QAbstractButton *>(added);
    QVERIFY(button);
    // The size hint is the width the style wants for the indicator and the caption together, so a
    // longer caption or a wider font shows up here.
    QVERIFY2(button->sizeHint().width() <= box.width(), qPrintable(button->text()));
}

void TestWindow::tabOrder()
{
    Fixture f;
    TForm1 &w = *f.form;
    // The order expected from the Tab key. CheckBox3 and CheckBox4 come between CheckBox1 and
    // CheckBox2, so the order does not follow the numbers in the names. A new control that takes
    // part in tabbing needs its place in this list as well.
    const QList<QWidget *> expected = {
        controlsOf(w).Button1,      controlsOf(w).Button2,        controlsOf(w).RichEdit1,
        controlsOf(w).LabeledEdit1, controlsOf(w).BitBtn1,        controlsOf(w).CheckListBox1,
        controlsOf(w).WebBrowser1,  controlsOf(w).Button3,        controlsOf(w).Button4,
        controlsOf(w).Button7,      controlsOf(w).Button5,        controlsOf(w).Button6,
        controlsOf(w).Button10,     controlsOf(w).ProgressBar1,   controlsOf(w).notices.RichEdit2,
        controlsOf(w).LabeledEdit2, controlsOf(w).LabeledEdit3,   controlsOf(w).LabeledEdit4,
        controlsOf(w).LabeledEdit5, controlsOf(w).CheckBox1,      controlsOf(w).CheckBox3,
        controlsOf(w).CheckBox4,    controlsOf(w).CheckBox2,      controlsOf(w).Button8,
        controlsOf(w).Button9,      controlsOf(w).notices.Panel1, controlsOf(w).LabeledEdit6};

    // Follow the focus chain from the first control and keep the ones of the
    // table, in the order met.
    QList<QWidget *> met;
    QWidget *at = expected.first();
    // The focus chain is a ring that also holds widgets missing from the table, such as labels and
    // inner parts. If an expected control were not in the ring, the walk would go round for ever;
    // the guard ends it after 1000 steps, `met` stays short and the comparison fails.
    for (int guard = 0; guard < 1000 && met.size() < expected.size(); ++guard) {
        // The second test keeps a control from being added again when the walk comes round.
        if (expected.contains(at) && !met.contains(at))
            met << at;
        at = at->nextInFocusChain();
    }
    QCOMPARE(met, expected);
}

void TestWindow::returnPressesTheFocusedButton_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Return") << Qt::Key_Return;
    QTest::newRow("Enter") << Qt::Key_Enter;
    QTest::newRow("Space") << Qt::Key_Space;
}

void TestWindow::returnPressesTheFocusedButton()
{
    QFETCH(Qt::Key, key);
    Fixture f;
    TForm1 &w = *f.form;
    w.show();
    // Keyboard focus needs an active window, so waiting until it is merely exposed would not be
    // enough.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // With an empty list every button's handler leaves the window as it is,
    // and the dialogs answer from the script.
    for (QPushButton *b : {controlsOf(w).Button1, controlsOf(w).Button2, controlsOf(w).BitBtn1,
                           controlsOf(w).Button3, controlsOf(w).Button4, controlsOf(w).Button7,
                           controlsOf(w).Button5, controlsOf(w).Button6, controlsOf(w).Button10,
                           controlsOf(w).Button8, controlsOf(w).Button9}) {
        b->setFocus();
        // The focus may arrive with a later window event, so it is polled for up to 5 seconds
        // instead of being read once.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), b, 5000);
        // A new spy for each button counts just the one key press that follows.
        QSignalSpy clicked(b, &QPushButton::clicked);
        // The key goes to whatever has the focus, not to `b` by name, so the focus is part of what
        // is tested.
        QTest::keyClick(QApplication::focusWidget(), key);
        // A press and release must give exactly one click: none means the key is ignored, two
        // means that both halves of the stroke are acted on.
        QVERIFY2(clicked.size() == 1, qPrintable(b->objectName()));
    }
}

void TestWindow::panelIsSkyBlue()
{
    Fixture f;
    TForm1 &w = *f.form;
    QFrame *panel = controlsOf(w).notices.Panel1;
    const QColor skyBlue(0xA6, 0xCA, 0xF0);
    // The two are compared together because the palette colour paints nothing on its own: without
    // autoFillBackground the panel would let its parent show through.
    QCOMPARE((QPair<bool, QColor>(panel->autoFillBackground(),
                                  panel->palette().color(panel->backgroundRole()))),
             (QPair<bool, QColor>(true, skyBlue)));

    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The picture starts at the panel's top left corner, so the points below are relative to the
    // panel and not to the window.
    const QImage shown = w.grab(panel->geometry()).toImage();
    // Off the frame and the children, and behind the see-through headline.
    const QRect headline = controlsOf(w).notices.VrWebLabel2->geometry();
    for (const QPoint at : {QPoint(340, 50), QPoint(40, 45), headline.topLeft() + QPoint(1, 1),
                            headline.bottomRight() - QPoint(1, 1)})
        QCOMPARE(shown.pixelColor(at).name(), skyBlue.name());
}

void TestWindow::flatControlsHaveOnePixelLine_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"CheckListBox1", "RichEdit2", "LabeledEdit1", "LabeledEdit5"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestWindow::flatControlsHaveOnePixelLine()
{
    QFETCH(QString, name);
    Fixture f;
    f.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
    auto *control = f.form->findChild<QWidget *>(name);
    QVERIFY(control);
    // Grabbed through the form, so the picture holds what the window shows at that place,
    // whichever widget drew the line.
    const QImage shown = f.form->grab(control->geometry()).toImage();
    // The corner pixel serves as the reference for the whole ring. Lightness runs from 0 to 255,
    // so a value under 128 asks for a dark line and rules out a pale border or none.
    const QColor line = shown.pixelColor(0, 0);
    QVERIFY2(line.lightness() < 128, qPrintable(line.name()));
    // Every pixel of the outer ring is the line; the ring inside it is not.
    const int w = shown.width(), h = shown.height();
    for (int x = 0; x < w; ++x) {
        QCOMPARE(shown.pixelColor(x, 0), line);
        QCOMPARE(shown.pixelColor(x, h - 1), line);
    }
    for (int y = 0; y < h; ++y) {
        QCOMPARE(shown.pixelColor(0, y), line);
        QCOMPARE(shown.pixelColor(w - 1, y), line);
    }
    // Sampled halfway along the top and left edges, one pixel further in: a line two pixels thick
    // would still have its own colour there.
    QVERIFY(shown.pixelColor(w / 2, 1) != line);
    QVERIFY(shown.pixelColor(1, h / 2) != line);
}

void TestWindow::emptyListButtons()
{
    Fixture f;
    TForm1 &w = *f.form;
    // With no links loaded each of these buttons must do nothing at all: no error, no page
    // visited, no timer started. Button3 differs once there are links but no selection;
    // markBadWithoutSelection() expects an error then.
    for (QPushButton *b : {controlsOf(w).Button2, controlsOf(w).Button1, controlsOf(w).Button3,
                           controlsOf(w).Button7, controlsOf(w).Button9, controlsOf(w).Button4})
        b->click();
    QVERIFY(f.prompts.errors.isEmpty());
    QVERIFY(f.browser->visited.isEmpty());
    QVERIFY(!controlsOf(w).Timer1->enabled());
    QCOMPARE(w.links().count(), 0);

    // Load and the exports open their dialogs even on an empty list;
    // cancelling them changes nothing.
    controlsOf(w).BitBtn1->click();
    controlsOf(w).Button5->click();
    controlsOf(w).Button6->click();
    controlsOf(w).Button10->click();
    QCOMPARE(f.prompts.openCalls.size(), 1);
    // The order of the filters matters, as the comparison is between lists.
    QCOMPARE(f.prompts.openCalls.first().filters,
             (QStringList{QStringLiteral("txt (*.txt)"), QStringLiteral("php (*.php)")}));
    // One save dialog for each of the three export buttons.
    QCOMPARE(f.prompts.saveCalls.size(), 3);
    QVERIFY(f.prompts.errors.isEmpty());
}

void TestWindow::loadFailureKeepsList()
{
    Fixture f;
    QTemporaryDir dir;
    f.load("a.example\nb.example\n", dir);
    QCOMPARE(f.form->links().count(), 2);
    // This mark is in no export, so the next load asks before dropping it.
    f.form->links().setBad(1);

    // Agreeing to lose the mark lets the load go on to the file dialog, which then names a file
    // that does not exist. Without this answer the test would not reach the failure it is about.
    f.prompts.discardAnswers.enqueue(true);
    f.prompts.openAnswers.enqueue(dir.filePath(QStringLiteral("missing.txt")));
    controlsOf(f.form).BitBtn1->click();
    QCOMPARE(f.prompts.errors, QStringList{QStringLiteral("File not found")});
    // Both lines and the mark survive although the user agreed to drop them: the old list may be
    // given up only after the new file has been read.
    QCOMPARE(f.form->links().count(), 2);
    QVERIFY(f.form->links().isBad(1));
}

void TestWindow::replacingTheListAsks_data()
{
    QTest::addColumn<QString>("marks");  // what the list holds before
    QTest::addColumn<QString>("action"); // "load" or "clear"
    QTest::addColumn<bool>("yes");       // the answer, when asked
    QTest::addColumn<int>("asked");      // the unexported marks named; -1: no question

    for (const QString &action : {QStringLiteral("load"), QStringLiteral("clear")}) {
        // Keeps the bytes alive while addRow() formats them; data() of a temporary would not last
        // beyond its own statement.
        const QByteArray a = action.toLatin1();
        // Where no question is expected the answer is "no" on purpose: if the form asked after
        // all, the refusal would keep the old list and the row would fail.
        QTest::addRow("%s, nothing marked", a.data()) << "none" << action << false << -1;
        QTest::addRow("%s, marks exported", a.data()) << "exported" << action << false << -1;
        QTest::addRow("%s, ticks, \"Нет\"", a.data()) << "ticks" << action << false << 2;
        QTest::addRow("%s, ticks, \"Да\"", a.data()) << "ticks" << action << true << 2;
        QTest::addRow("%s, third state, \"Да\"", a.data()) << "unjudged" << action << true << 1;
    }
}

// Load and Clear drop every mark: one that no export holds is asked about
// first, as closing asks; "Нет" changes nothing, the file dialog included.
void TestWindow::replacingTheListAsks()
{
    QFETCH(QString, marks);
    QFETCH(QString, action);
    QFETCH(bool, yes);
    QFETCH(int, asked);

    Fixture f;
    QTemporaryDir dir;
    f.load("a.example\nb.example\nc.example\n", dir);
    LinkList &links = f.form->links();
    if (marks == "ticks" || marks == "exported") {
        links.setBad(0);
        links.setBad(2);
    } else if (marks == "unjudged") {
        links.setUnjudged(1);
    }
    // Saving the marked lines through the real export button is what makes them count as exported,
    // so the list may then be replaced without a question.
    if (marks == "exported") {
        f.prompts.saveAnswers.enqueue(dir.filePath(QStringLiteral("bad.txt")));
        controlsOf(f.form).Button6->click();
    }
    // Queued in every row, even where no question is due; it then just stays unused.
    f.prompts.discardAnswers.enqueue(yes);
    const QString next = dir.filePath(QStringLiteral("next.txt"));
    QFile file(next);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("d.example\n");
    file.close();
    f.prompts.openAnswers.enqueue(next);
    // The load() above has already opened the dialog once, so the calls are counted from here.
    const qsizetype openedBefore = f.prompts.openCalls.size();
    if (action == "load")
        controlsOf(f.form).BitBtn1->click();
    else
        controlsOf(f.form).Button4->click();

    using Question = ScriptedPrompts::DiscardQuestion;
    const QList<Question> expected =
        asked < 0 ? QList<Question>() : QList<Question>{Question{asked, false}};
    QCOMPARE(f.prompts.discardQuestions, expected);
    // The list is replaced when nothing had to be asked or the answer was yes. Load then opens the
    // file dialog once; a refused Load opens none, and Clear has no dialog in either case.
    const bool replaced = asked < 0 || yes;
    QCOMPARE(f.prompts.openCalls.size() - openedBefore, action == "load" && replaced ? 1 : 0);
    if (!replaced) {
        QCOMPARE(links.count(), 3);
        // After a refusal the marks are as they were, so the same number is still unexported.
        QCOMPARE(links.unexportedMarks(), asked);
    } else {
        // Load leaves the single line of next.txt, Clear leaves none, and neither leaves a mark
        // behind.
        QCOMPARE(links.count(), action == "load" ? 1 : 0);
        QCOMPARE(links.unexportedMarks(), 0);
    }
    QVERIFY(f.prompts.errors.isEmpty());
}

void TestWindow::foreignFailuresStayInTheHandler_data()
{
    QTest::addColumn<std::function<void()>>("fail");
    QTest::addColumn<QString>("message");
    // The three rows stand for three kinds of failure. An ordinary std::exception shows its own
    // what() text. std::bad_alloc is a std::exception too but must get a fixed message, so it has
    // to be told apart first. A thrown int has no text at all and gets the general message.
    QTest::newRow("standard exception")
        << std::function<void()>([] { throw std::runtime_error("stream error"); })
        << QStringLiteral("stream error");
    QTest::newRow("out of memory")
        << std::function<void()>([] { throw std::bad_alloc(); }) << QStringLiteral("Out of memory");
    QTest::newRow("anything else")
        << std::function<void()>([] { throw 42; }) << QStringLiteral("Unexpected error");
}

// No exception may cross Qt's event loop: whatever a handler's work throws
// ends in the error box, and the window goes on.
void TestWindow::foreignFailuresStayInTheHandler()
{
    QFETCH(std::function<void()>, fail);
    QFETCH(QString, message);
    // Fixture holds plain ScriptedPrompts, so the form is built by hand here. The prompts are
    // declared first and so outlive the form that points to them.
    ThrowingPrompts prompts;
    prompts.fail = fail;
    TForm1 form(&prompts, [](QWidget *parent) { return new FakeBrowser(parent); });

    controlsOf(form).BitBtn1->click();
    QCOMPARE(prompts.errors, QStringList{message});
    // A second failure shows that the window still responds after the first and reports each one.
    controlsOf(form).BitBtn1->click();
    QCOMPARE(prompts.errors.size(), 2);
}

void TestWindow::markBadWithoutSelection()
{
    Fixture f;
    QTemporaryDir dir;
    f.load("a.example\n", dir);
    // The list holds one line but none is selected, so the index in the message is the -1 of an
    // empty selection.
    controlsOf(f.form).Button3->click();
    QCOMPARE(f.prompts.errors, QStringList{QStringLiteral("List index out of bounds (-1)")});
    QVERIFY(!f.form->links().isBad(0));

    // The window's own handler goes on working after a failure.
    controlsOf(f.form).Button2->click();
    controlsOf(f.form).Button3->click();
    QVERIFY(f.form->links().isBad(0));
    QCOMPARE(f.browser->visited.size(), 1);
}

void TestWindow::marksToggleByClickAndSpace()
{
    Fixture f;
    QTemporaryDir dir;
    f.load("a.example\nb.example\n", dir);
    TForm1 &w = *f.form;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QListView *view = controlsOf(w).CheckListBox1;

    // Clicking a line selects it; Space toggles the selected line's mark.
    const QRect line0 = view->visualRect(w.links().index(0));
    // Aimed to the right of the line's centre, away from the check box, so that the click selects
    // without marking. Had it toggled the mark, the first Space below would clear it and the check
    // after it would fail.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, line0.center() + QPoint(40, 0));
    QCOMPARE(w.links().itemIndex(), 0);
    view->setFocus();
    // A line's check box on the screen, as last painted (grab() would paint
    // it anew).
    const auto boxOf = [&](int row) {
        // Asks the style where it draws the check box. initFrom() sets the rectangle of the whole
        // view, so the line's own has to replace it, and without HasCheckIndicator the style would
        // reserve no room for a box. The result is in viewport coordinates.
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.rect = view->visualRect(w.links().index(row));
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        return view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    };
    const auto shownBox = [&] {
        // One pixel is cut off on each side to leave the border out. The corner is then mapped
        // from the viewport to the window, since grabWindow() counts from the window's top left
        // corner.
        const QRect box = boxOf(0).adjusted(1, 1, -1, -1);
        const QPoint at = view->viewport()->mapTo(&w, box.topLeft());
        return w.screen()
            ->grabWindow(w.winId(), at.x(), at.y(), box.width(), box.height())
            .toImage();
    };
    QTest::keyClick(view, Qt::Key_Space);
    QVERIFY(w.links().isBad(0));
    QTest::keyClick(view, Qt::Key_Space);
    QVERIFY(!w.links().isBad(0));

    // A mark set by a command, not by a key or click on the list, reaches the
    // screen too: the list repaints the line for the change alone.
    QTest::qWait(100); // the key presses' repaints
    const QImage clear = shownBox();
    QVERIFY(!clear.isNull());
    controlsOf(w).Button3->click();
    QVERIFY(w.links().isBad(0));
    // The repaint comes with a later turn of the event loop, so the screen is read again until it
    // differs.
    QTRY_VERIFY(shownBox() != clear);

    // Clicking the second line's check box toggles its mark.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, boxOf(1).center());
    QVERIFY(w.links().isBad(1));
}

// A long list is laid out in batches after it shows; a jump to its end right
// after the load still selects the last line and scrolls to it.
void TestWindow::longListReachesItsEndAtOnce()
{
    Fixture f;
    QTemporaryDir dir;
    const int lines = 300'000;
    QByteArray bytes;
    for (int i = 0; i < lines; ++i)
        bytes += "site" + QByteArray::number(i) + ".example\n";
    TForm1 &w = *f.form;
    // Shown before the load, so the view is live and has to lay out the new lines while it is on
    // the screen.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    f.load(bytes, dir);
    QCOMPARE(w.links().count(), lines);

    QListView *view = controlsOf(w).CheckListBox1;
    view->setFocus();
    // There is deliberately no wait between the load and the key: a pause would let the layout
    // finish and hide the case under test.
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(w.links().itemIndex(), lines - 1);
    QVERIFY(view->viewport()->rect().contains(view->visualRect(w.links().index(lines - 1))));
    // Goes the other way, from the point back to the line, so the view's two lookups must agree on
    // the same layout.
    QCOMPARE(view->indexAt(view->visualRect(w.links().index(lines - 1)).center()).row(), lines - 1);

    // The same for a selection set far away right after a load.
    f.load(bytes, dir);
    // Set through the list object instead of a key, one line before the end, and the view has to
    // follow by itself.
    w.links().setItemIndex(lines - 2);
    QVERIFY(view->viewport()->rect().contains(view->visualRect(w.links().index(lines - 2))));
}

void TestWindow::realErrorBox()
{
    FakeBrowser *browser = nullptr;
    // With null for the prompts the form shows real message boxes, which is why closeNextBox() is
    // needed here.
    TForm1 w(nullptr, [&browser](QWidget *parent) { return browser = new FakeBrowser(parent); });
    w.links().append("a.example");
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    BoxSeen seen;
    // Has to be armed before the click, because click() does not return until the box is closed.
    closeNextBox(&seen);
    controlsOf(w).Button3->click(); // no selection
    QVERIFY(seen.seen);
    QCOMPARE(seen.title, applicationTitle());
    QCOMPARE(seen.icon, QMessageBox::Critical);
    // This text ends in a bracket and is shown unchanged, whereas "File not found" below gains a
    // full stop.
    QCOMPARE(seen.text, QStringLiteral("List index out of bounds (-1)"));

    // A message that does not end in punctuation gets its full stop.
    controlsOf(w).LabeledEdit3->setText(QStringLiteral("x"));
    // A fresh record, so that nothing left from the first box can satisfy the checks. If no box
    // came, its text would stay empty and the comparison would fail.
    BoxSeen second;
    closeNextBox(&second);
    WindowPrompts(&w).showError(QStringLiteral("File not found"));
    QCOMPARE(second.text, QStringLiteral("File not found."));
}

void TestWindow::applicationErrorExitsWithOne()
{
    BoxSeen seen;
    closeNextBox(&seen);
    // The factory throws before there is a window, so the error must be caught and shown by
    // runApplication() itself. The return type is spelled out because a body that only throws
    // would be deduced as void.
    const int code = runApplication(*qApp, []() -> std::unique_ptr<TForm1> {
        throw std::runtime_error("Class not registered");
    });
    QCOMPARE(code, 1);
    QVERIFY(seen.seen);
    QCOMPARE(seen.title, QStringLiteral("Application Error"));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    // Here the text appears without an added full stop, unlike the window's own error box.
    QCOMPARE(seen.text, QStringLiteral("Class not registered"));
}

void TestWindow::closingTheWindowExitsWithZero()
{
    ScriptedPrompts prompts;
    // Becomes null by itself when the form is deleted, so the timer cannot close a form that is
    // already gone.
    QPointer<TForm1> shown;
    // Started beforehand because runApplication() blocks until the window closes; the timer fires
    // inside its event loop. If closing did not end that loop, the call would not return.
    QTimer::singleShot(100, [&shown] {
        if (shown)
            shown->close();
    });
    const int code = runApplication(*qApp, [&] {
        auto form = std::make_unique<TForm1>(
            &prompts, [](QWidget *parent) { return new FakeBrowser(parent); });
        // The pointer is noted before ownership of the form passes to runApplication().
        shown = form.get();
        return form;
    });
    QCOMPARE(code, 0);
}

void TestWindow::applicationTitleRule_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    // The rows fit one rule: take the file name up to its first dot, keep the first letter as it
    // is and put the rest in lower case. So "PELMIK.EXE" gives "Pelmik", "Pel.Mik.exe" gives
    // "Pel", and "pelmik" keeps its small first letter.
    QTest::newRow("plain") << "/usr/bin/pelmik"
                           << "pelmik";
    QTest::newRow("capitals") << "C:/Tools/PELMIK.EXE"
                              << "Pelmik";
    QTest::newRow("mixed") << "/opt/PelMik"
                           << "Pelmik";
    QTest::newRow("two dots") << "/x/Pel.Mik.exe"
                              << "Pel";
    // With one letter there is no rest to put in lower case, and the rule must cope with that.
    QTest::newRow("one letter") << "/x/P.exe"
                                << "P";
}

void TestWindow::applicationTitleRule()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(applicationTitleFor(path), title);
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
