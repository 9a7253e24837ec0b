// The window with the real browser view, shown on a real X display: what a
// stand-in view cannot show, such as the focus widget the view makes for
// itself once it is shown.
#include "app/labeled_edit.h"
#include "app/start_up.h"
#include "app/unit1.h"
#include "app/web_browser.h"
#include "support/scripted_prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QListView>
#include <QPushButton>
#include <QTextEdit>
#include <QWebEngineView>
#include <QtTest>

namespace
{

// The controls of the tab order that take the focus, in that order: the
// hidden box, the progress bar and the panel take none.
QList<QWidget *> tabStops(const TForm1 &w)
{
    return {w.Button1,      w.Button2,           w.LabeledEdit1, w.BitBtn1,      w.CheckListBox1,
            w.WebBrowser1,  w.Button3,           w.Button4,      w.Button7,      w.Button5,
            w.Button6,      w.notices.RichEdit2, w.LabeledEdit2, w.LabeledEdit3, w.LabeledEdit4,
            w.LabeledEdit5, w.CheckBox1,         w.CheckBox2,    w.Button8,      w.Button9,
            w.LabeledEdit6};
}

// The stop that holds the focus: the view counts as one, whichever of its
// inner widgets has it.
QWidget *stopWithFocus(const QList<QWidget *> &stops)
{
    QWidget *focus = QApplication::focusWidget();
    for (QWidget *stop : stops) {
        if (stop == focus || (focus && stop->isAncestorOf(focus)))
            return stop;
    }
    return focus;
}

QString nameOf(QWidget *widget)
{
    return widget ? widget->objectName() : QStringLiteral("(none)");
}

} // namespace

class TestWindowReal : public QObject
{
    Q_OBJECT
private slots:
    void tabWalk_data();
    void tabWalk();
};

void TestWindowReal::tabWalk_data()
{
    QTest::addColumn<bool>("forward");
    QTest::newRow("Tab") << true;
    QTest::newRow("Shift+Tab") << false;
}

void TestWindowReal::tabWalk()
{
    QFETCH(bool, forward);
    ScriptedPrompts prompts;
    TForm1 w(&prompts);
    auto *browser = qobject_cast<WebBrowser *>(w.WebBrowser1);
    QVERIFY(browser);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Without a window manager nothing activates a shown window.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The view's own focus widget comes some time after the window is shown.
    QTRY_VERIFY_WITH_TIMEOUT(browser->view()->focusProxy(), 30000);

    const QList<QWidget *> stops = tabStops(w);
    w.Button1->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), w.Button1, 5000);

    QStringList expected, walked;
    for (int step = 1; step <= stops.size(); ++step) {
        const qsizetype next = forward ? step % stops.size() : stops.size() - step;
        expected << stops[next]->objectName();
        QWidget *from = stopWithFocus(stops);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                        forward ? Qt::NoModifier : Qt::ShiftModifier);
        // The view hands a Tab to its page first and gives the focus back
        // when the page has nothing to take it.
        (void)QTest::qWaitFor([&] { return stopWithFocus(stops) != from; }, 10000);
        walked << nameOf(stopWithFocus(stops));
        if (walked.last() != expected.last())
            break;
    }
    QCOMPARE(walked, expected);
}

int main(int argc, char *argv[])
{
    // The view drawn and the engine switched as the program does it; the
    // test's own options stay for qExec.
    drawBrowserViewInSoftware();
    WebEngineArguments arguments(argc, argv);
    QApplication app(arguments.argc(), arguments.argv());
    TestWindowReal test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_real.moc"
