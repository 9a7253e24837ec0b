// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window with the real browser view, shown on a real X display: what a
// stand-in view cannot show, such as the focus widget the view makes for
// itself once it is shown.
#include "app/check_list_view.h"
#include "app/labeled_edit.h"
#include "app/unit1.h"
#include "app/web_browser.h"
#include "app/window_auto_run_view.h"
#include "check/auto_run.h"
#include "check/manual_check.h"
#include "check/query_url.h"
#include "linklist/link_list.h"
#include "support/form_controls.h"
#include "support/scripted_prompts.h"
#include "support/scripted_server.h"
#include "support/web_engine_test_main.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QNetworkProxy>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionViewItem>
#include <QTextEdit>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>
#include <memory>

using namespace pelmik;

namespace
{

// The controls of the tab order that take the focus, in that order: the
// hidden box, the progress bar and the panel take none.
QList<QWidget *> tabStops(const TForm1 &w)
{
    return {
        controlsOf(w).Button1,           controlsOf(w).Button2,       controlsOf(w).LabeledEdit1,
        controlsOf(w).BitBtn1,           controlsOf(w).CheckListBox1, controlsOf(w).WebBrowser1,
        controlsOf(w).Button3,           controlsOf(w).Button4,       controlsOf(w).Button7,
        controlsOf(w).Button5,           controlsOf(w).Button6,       controlsOf(w).Button10,
        controlsOf(w).notices.RichEdit2, controlsOf(w).LabeledEdit2,  controlsOf(w).LabeledEdit3,
        controlsOf(w).LabeledEdit4,      controlsOf(w).LabeledEdit5,  controlsOf(w).CheckBox1,
        controlsOf(w).CheckBox3,         controlsOf(w).CheckBox4,     controlsOf(w).CheckBox2,
        controlsOf(w).Button8,           controlsOf(w).Button9,       controlsOf(w).LabeledEdit6};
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

// The window shown and active, with the view's own focus widget made.
bool showActive(TForm1 &w)
{
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return false;
    // Without a window manager nothing activates a shown window.
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w))
        return false;
    auto *browser = qobject_cast<WebBrowser *>(controlsOf(w).WebBrowser1);
    return browser && QTest::qWaitFor([&] { return browser->view()->focusProxy(); }, 30000);
}

// What the X server shows of a part of the window.
QImage onScreen(const TForm1 &w, const QRect &area)
{
    return w.screen()
        ->grabWindow(w.winId(), area.x(), area.y(), area.width(), area.height())
        .toImage();
}

// A search answer with a text field, which the page focuses by itself.
QByteArray pageWithField()
{
    const QByteArray body = "<html><body><input id='q' autofocus></body></html>";
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// The part of a widget painted since it was made.
class PaintedArea : public QObject
{
public:
    explicit PaintedArea(QWidget *widget) { widget->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

// The check list as a screen reader finds it: from the window down, by its
// role and name. The browser view's own tree is not entered.
QAccessibleInterface *readersList(QAccessibleInterface *node)
{
    if (node->role() == QAccessible::List &&
        node->text(QAccessible::Name) == QStringLiteral("Список ссылок"))
        return node;
    if (node->object() && node->object()->inherits("QWebEngineView"))
        return nullptr;
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface *child = node->child(i);
        if (QAccessibleInterface *found = child ? readersList(child) : nullptr)
            return found;
    }
    return nullptr;
}

// What a reader says of a line's box: "mixed", "checked" or "not checked",
// and "not checkable" where it is none.
QString boxSaid(QAccessibleInterface *line)
{
    const QAccessible::State st = line->state();
    if (!st.checkable)
        return QStringLiteral("not checkable");
    if (st.checkStateMixed)
        return st.checked ? QStringLiteral("mixed and checked") : QStringLiteral("mixed");
    return st.checked ? QStringLiteral("checked") : QStringLiteral("not checked");
}

QVariant runScript(QWebEnginePage *page, const QString &script)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant &v) {
        result = v;
        done = true;
    });
    (void)QTest::qWaitFor([&] { return done; }, 10000);
    return result;
}

// A window whose view reaches the search service through a proxy on
// loopback, which answers every query with the same page.
struct ManualWindow {
    ScriptedServer server{
        [](const ScriptedServer::Request &) { return Script().send(pageWithField()); }};
    ScriptedPrompts prompts;
    std::unique_ptr<TForm1> form;
    WebBrowser *browser = nullptr;

    explicit ManualWindow(const QList<QByteArray> &entries)
    {
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), server.port()));
        form = std::make_unique<TForm1>(&prompts);
        browser = qobject_cast<WebBrowser *>(controlsOf(*form).WebBrowser1);
        for (const QByteArray &entry : entries)
            form->links().append(entry);
    }
};

} // namespace

class TestWindowReal : public QObject
{
    Q_OBJECT
private slots:
    void tabWalk_data();
    void tabWalk();
    void captchaSolvedThroughTheProxy();
    void markOnlyWhatTheViewShows_data();
    void markOnlyWhatTheViewShows();
    void manualCheckKeys_data();
    void manualCheckKeys();
    void emptyViewShowsFocus();
    void everyStopShowsFocus();
    void longEntryStaysBeneath();
    void listLosesFocus_data();
    void listLosesFocus();
    void viewWithoutModelLosesFocus();
    void thirdStateInTheList();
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
    auto *browser = qobject_cast<WebBrowser *>(controlsOf(w).WebBrowser1);
    QVERIFY(browser);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Without a window manager nothing activates a shown window.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The view's own focus widget comes some time after the window is shown.
    QTRY_VERIFY_WITH_TIMEOUT(browser->view()->focusProxy(), 30000);

    const QList<QWidget *> stops = tabStops(w);
    controlsOf(w).Button1->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), controlsOf(w).Button1, 5000);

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

// F3 presses "Далее" and F4 "Пометить плохую" wherever the focus is, a
// text field of the page in the view included; the focus stays there.
// The service ties a captcha to the address that asks: one the HTTP run met
// through the proxy is opened in the view through the same proxy, whose login
// answers the proxy's 407.
void TestWindowReal::captchaSolvedThroughTheProxy()
{
    const QByteArray captcha = "http://yandex.ru/showcaptcha?retpath=x";
    const QByteArray credentials =
        "Proxy-Authorization: Basic " + QByteArray("user:secret").toBase64();
    ScriptedServer proxy([&](const ScriptedServer::Request &r) {
        if (!r.head.startsWith("GET " + captcha))
            return Script().send("HTTP/1.1 302 Found\r\nLocation: " + captcha +
                                 "\r\nContent-Length: 0\r\n\r\n");
        if (!r.head.contains(credentials))
            return Script().send("HTTP/1.1 407 Proxy Authentication Required\r\n"
                                 "Proxy-Authenticate: Basic realm=\"proxy\"\r\n"
                                 "Content-Length: 0\r\n\r\n");
        const QByteArray body = "<html><body><form action=\"/checkcaptcha\">"
                                "<input name=\"rep\"></form></body></html>";
        return Script().send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\n\r\n" + body);
    });
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    ScriptedPrompts prompts;
    TForm1 w(&prompts);
    auto *browser = qobject_cast<WebBrowser *>(controlsOf(w).WebBrowser1);
    QVERIFY(browser);
    w.links().append("a.example");
    controlsOf(w).CheckBox1->setChecked(true);
    controlsOf(w).LabeledEdit2->setText(QStringLiteral("127.0.0.1"));
    controlsOf(w).LabeledEdit3->setText(QString::number(proxy.port()));
    controlsOf(w).CheckBox2->setChecked(true);
    controlsOf(w).LabeledEdit4->setText(QStringLiteral("user"));
    controlsOf(w).LabeledEdit5->setText(QStringLiteral("secret"));
    controlsOf(w).LabeledEdit1->setText(QStringLiteral("10"));
    QVERIFY(showActive(w));

    QSignalSpy loaded(browser->view(), &QWebEngineView::loadFinished);
    controlsOf(w).Button7->click();
    QTRY_VERIFY_WITH_TIMEOUT(w.autoRun().waitingOnCaptcha(), 20000);
    QVERIFY(loaded.wait(60000));
    QVERIFY(loaded.first().first().toBool());

    QList<QByteArray> viewRequests;
    for (const ScriptedServer::Request &r : proxy.requests())
        if (r.head.startsWith("GET " + captcha))
            viewRequests << r.head;
    QVERIFY2(viewRequests.size() >= 2, "the view's request did not reach the proxy");
    QVERIFY(!viewRequests.first().contains("Proxy-Authorization"));
    QVERIFY(viewRequests.last().contains(credentials));
    qInfo().noquote() << "the view's requests at the proxy:\n" +
                             viewRequests.join("\n").replace("\r", "");
    QCOMPARE(prompts.errors, QStringList());
}

// F4 seconds after F3 marks from the page in sight, which may no longer be
// the entry's: a tick of the run through the view or a link the user
// followed replaced it. Then nothing is marked and a box says why.
void TestWindowReal::markOnlyWhatTheViewShows_data()
{
    QTest::addColumn<QString>("then"); // what replaces the entry's page
    QTest::newRow("a link followed in the page") << QStringLiteral("link");
    QTest::newRow("another entry's query, as the run loads it") << QStringLiteral("query");
}

void TestWindowReal::markOnlyWhatTheViewShows()
{
    QFETCH(QString, then);
    ManualWindow m({"a.example", "b.example"});
    TForm1 &w = *m.form;
    ScriptedPrompts &prompts = m.prompts;
    WebBrowser *browser = m.browser;
    QVERIFY(browser);
    QVERIFY(showActive(w));

    const auto press = [&w](Qt::Key key) {
        QWidget *focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : &w, key);
    };
    QSignalSpy loaded(browser->view(), &QWebEngineView::loadFinished);
    press(Qt::Key_F3);
    QVERIFY(loaded.wait(60000));
    QCOMPARE(w.links().itemIndex(), 0);
    loaded.clear();
    if (then == "link")
        runScript(browser->page(), QStringLiteral("location.href = 'http://elsewhere.example/'"));
    else
        browser->navigate(MakeQueryUrl("b.example"));
    QVERIFY(loaded.wait(60000));

    press(Qt::Key_F4);
    QCOMPARE(w.links().isBad(0), false);
    QCOMPARE(prompts.errors, QStringList{ManualCheck::NotShownMessage});

    // Shown again, the entry is marked.
    prompts.errors.clear();
    controlsOf(w).Button2->click();
    press(Qt::Key_F4);
    QCOMPARE(w.links().isBad(0), true);
    QCOMPARE(prompts.errors, QStringList());
}

void TestWindowReal::manualCheckKeys_data()
{
    QTest::addColumn<QString>("focusAt");
    QTest::newRow("list") << QStringLiteral("CheckListBox1");
    QTest::newRow("button") << QStringLiteral("Button7");
    QTest::newRow("text field of the page") << QStringLiteral("page");
}

void TestWindowReal::manualCheckKeys()
{
    QFETCH(QString, focusAt);
    ManualWindow m({"a.example", "b.example", "c.example"});
    TForm1 &w = *m.form;
    ScriptedPrompts &prompts = m.prompts;
    WebBrowser *browser = m.browser;
    QVERIFY(browser);
    QVERIFY(showActive(w));

    QSignalSpy loaded(browser->view(), &QWebEngineView::loadFinished);
    controlsOf(w).Button2->click();
    QVERIFY(loaded.wait(60000));
    loaded.clear();

    QWidget *target = focusAt == QLatin1String("page") ? browser->view()->focusProxy()
                                                       : w.findChild<QWidget *>(focusAt);
    QVERIFY(target);
    target->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), target, 5000);
    QWebEnginePage *page = browser->view()->page();
    if (focusAt == QLatin1String("page"))
        QTRY_COMPARE_WITH_TIMEOUT(runScript(page, QStringLiteral("document.activeElement.id")),
                                  QVariant(QStringLiteral("q")), 10000);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    QCOMPARE(w.links().itemIndex(), 1);
    QVERIFY(loaded.wait(60000));
    // The next entry's page focuses its own field again.
    if (focusAt == QLatin1String("page"))
        QTRY_COMPARE_WITH_TIMEOUT(runScript(page, QStringLiteral("document.activeElement.id")),
                                  QVariant(QStringLiteral("q")), 10000);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    QCOMPARE(w.links().isBad(1), true);
    QCOMPARE(w.links().isBad(0), false);
    QCOMPARE(w.links().isBad(2), false);
    QCOMPARE(prompts.errors, QStringList());
    QCOMPARE(QApplication::focusWidget(), target);
    if (focusAt == QLatin1String("page")) {
        // The field kept the focus and took neither key as text.
        QCOMPARE(runScript(page, QStringLiteral("document.activeElement.id")),
                 QVariant(QStringLiteral("q")));
        QCOMPARE(runScript(page, QStringLiteral("document.getElementById('q').value")),
                 QVariant(QString()));
    }
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

// Before its first page the view draws nothing that shows the focus; a ring
// around it does while the focus is inside, and is gone when it leaves.
void TestWindowReal::emptyViewShowsFocus()
{
    ScriptedPrompts prompts;
    TForm1 w(&prompts);
    QVERIFY(showActive(w));
    const QRect around = controlsOf(w).WebBrowser1->geometry().adjusted(-2, -2, 2, 2);
    controlsOf(w).Button1->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), controlsOf(w).Button1, 5000);
    QTest::qWait(200);
    const QImage away = onScreen(w, around);

    controlsOf(w).WebBrowser1->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(controlsOf(w).WebBrowser1->isAncestorOf(QApplication::focusWidget()),
                             5000);
    QTRY_VERIFY_WITH_TIMEOUT(onScreen(w, around) != away, 5000);
    const QImage focused = onScreen(w, around);
    // Only the ring outside the view changed.
    const QRect inner = QRect(QPoint(0, 0), around.size()).adjusted(2, 2, -2, -2);
    QCOMPARE(focused.copy(inner), away.copy(inner));

    controlsOf(w).Button3->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(onScreen(w, around), away, 5000);
}

// An entry far wider than the window runs on beneath the frame's border and
// the donation box: neither changes by a pixel.
// Keyboard users must see where they are: each stop looks different on the
// screen while it holds the focus than while the focus is on another stop.
void TestWindowReal::everyStopShowsFocus()
{
    ScriptedPrompts prompts;
    TForm1 w(&prompts);
    QVERIFY(showActive(w));
    const QList<QWidget *> stops = tabStops(w);
    QStringList unseen;
    // Each stop is reached by Tab from the one before it, as a keyboard user
    // reaches it: some styles draw a focus rectangle only then.
    for (qsizetype i = 0; i < stops.size(); ++i) {
        QWidget *stop = stops[i];
        QWidget *before = stops[(i + stops.size() - 1) % stops.size()];
        const QRect around = stop->geometry().adjusted(-3, -3, 3, 3);
        before->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY_WITH_TIMEOUT(stopWithFocus(stops) == before, 5000);
        QTest::qWait(100);
        const QImage away = onScreen(w, around);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY_WITH_TIMEOUT(stopWithFocus(stops) == stop, 10000);
        if (!QTest::qWaitFor([&] { return onScreen(w, around) != away; }, 2000))
            unseen << nameOf(stop);
    }
    QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QLatin1String(", "))));
}

void TestWindowReal::longEntryStaysBeneath()
{
    ScriptedPrompts prompts;
    TForm1 w(&prompts);
    QVERIFY(showActive(w));
    const QRect box = controlsOf(w).notices.RichEdit2->geometry();
    // The frame's right border where the label crosses it.
    const QRect border(controlsOf(w).Bevel2->geometry().right() - 1, controlsOf(w).Label6->y(), 2,
                       controlsOf(w).Label6->height());
    // Where the entry is free to be drawn, within the frame.
    const QRect free(controlsOf(w).Label6->x(), controlsOf(w).Label6->y(),
                     border.left() - controlsOf(w).Label6->x(), controlsOf(w).Label6->height());
    QTest::qWait(200);
    const QImage boxBefore = onScreen(w, box);
    const QImage borderBefore = onScreen(w, border);
    const QImage freeBefore = onScreen(w, free);

    AutoRunControls controls{};
    controls.entry = controlsOf(w).Label6;
    WindowAutoRunView(controls).showEntry(QByteArray(1000, 'W'));
    QVERIFY(controlsOf(w).Label6->geometry().intersects(box));
    QTest::qWait(200);
    QCOMPARE(onScreen(w, box), boxBefore);
    QCOMPARE(onScreen(w, border), borderBefore);
    QVERIFY(onScreen(w, free) != freeBefore);
}

// When the focus leaves the list, the screen shows what painting the whole
// list would; with a palette that draws an unfocused list as a focused one,
// only the lines the focus showed on are painted again.
void TestWindowReal::listLosesFocus_data()
{
    QTest::addColumn<bool>("inactiveDiffers");
    QTest::newRow("inactive colours the same") << false;
    QTest::newRow("inactive text red") << true;
}

void TestWindowReal::listLosesFocus()
{
    QFETCH(bool, inactiveDiffers);
    ScriptedPrompts prompts;
    TForm1 w(&prompts);
    QListView *list = controlsOf(w).CheckListBox1;
    for (int i = 0; i < 40; ++i)
        w.links().append("line" + QByteArray::number(i) + ".example/" + QByteArray(2 * i, 'x'));
    if (inactiveDiffers) {
        QPalette palette = list->palette();
        palette.setColor(QPalette::Inactive, QPalette::Text, Qt::red);
        list->setPalette(palette);
    }
    QVERIFY(showActive(w));
    const QModelIndex current = list->model()->index(3, 0);
    list->setCurrentIndex(current);
    QVERIFY(list->selectionModel()->isSelected(current));
    list->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(list->hasFocus(), 5000);
    const QRect area = list->geometry();
    QTest::qWait(200);
    const QImage focused = onScreen(w, area);

    PaintedArea lines(list->viewport());
    controlsOf(w).Button3->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(onScreen(w, area) != focused, 5000);
    QTest::qWait(200);
    const QImage left = onScreen(w, area);
    const QRect otherLine = list->visualRect(list->model()->index(10, 0));
    QVERIFY(lines.painted.intersects(list->visualRect(current)));
    QCOMPARE(lines.painted.intersects(otherLine), inactiveDiffers);

    list->viewport()->repaint();
    list->repaint();
    QCOMPARE(onScreen(w, area), left);
}

// Before its model is set, the list's view can take the focus and lose it.
void TestWindowReal::viewWithoutModelLosesFocus()
{
    QWidget top;
    auto *view = new CheckListView(&top);
    auto *button = new QPushButton(QStringLiteral("away"), &top);
    button->move(0, 200);
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top));
    top.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&top));
    QVERIFY(!view->selectionModel());
    view->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(view->hasFocus(), 5000);
    button->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(button->hasFocus(), 5000);
}

// An entry the run could not check: drawn as a partly checked box, told
// apart by a screen reader, and ticked by whatever the user does to it.
void TestWindowReal::thirdStateInTheList()
{
    ScriptedPrompts prompts;
    TForm1 w(&prompts);
    QListView *list = controlsOf(w).CheckListBox1;
    LinkList &links = w.links();
    for (const char *entry :
         {"a.example", "b.example", "c.example", "ticked.example", "clear.example", "d.example"})
        links.append(entry);
    for (int i : {0, 1, 2, 5})
        links.setUnjudged(i);
    links.setBad(3);
    QVERIFY(showActive(w));
    QTest::qWait(200);

    const auto checkBox = [list](int row) {
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = list->visualRect(list->model()->index(row, 0));
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        return list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    };
    const auto drawn = [&](int row) {
        return onScreen(w, checkBox(row).translated(list->viewport()->mapTo(&w, QPoint())));
    };
    // Rows away from the current one, which may carry the focus frame.
    QVERIFY(drawn(1) != drawn(3));
    QVERIFY(drawn(1) != drawn(4));
    QVERIFY(drawn(3) != drawn(4));
    QCOMPARE(drawn(1), drawn(2));

    // Each line's box as a reader says it, and its description.
    QAccessibleInterface *view = readersList(QAccessible::queryAccessibleInterface(&w));
    QVERIFY(view);
    QCOMPARE(view->childCount(), links.count());
    const auto said = [view](int row) {
        QAccessibleInterface *line = view->child(row);
        return line ? QStringList{line->text(QAccessible::Name), boxSaid(line),
                                  line->text(QAccessible::Description)}
                    : QStringList{QStringLiteral("(no line)")};
    };
    QCOMPARE(said(0), QStringList({"a.example", "mixed", "не удалось проверить"}));
    QCOMPARE(said(3), QStringList({"ticked.example", "checked", "битая"}));
    QCOMPARE(said(4), QStringList({"clear.example", "not checked", "не отмечена"}));
    QCOMPARE(view->indexOfChild(view->child(4)), 4);
    // The line's Toggle action works the box as a click does.
    QAccessibleActionInterface *action = view->child(5)->actionInterface();
    QVERIFY(action);
    action->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(said(5), QStringList({"d.example", "checked", "битая"}));

    // A click gives a tick, a second one clears it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, checkBox(0).center());
    QTRY_VERIFY_WITH_TIMEOUT(links.isBad(0), 5000);
    QVERIFY(!links.isUnjudged(0));
    QCOMPARE(said(0).value(1), QStringLiteral("checked"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, checkBox(0).center());
    QTRY_VERIFY_WITH_TIMEOUT(!links.isBad(0), 5000);
    QVERIFY(!links.isUnjudged(0));
    QCOMPARE(said(0).value(1), QStringLiteral("not checked"));

    // Space on the selected line, and F4 ("Пометить плохую").
    list->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(list->hasFocus(), 5000);
    list->setCurrentIndex(list->model()->index(1, 0));
    QTest::keyClick(list, Qt::Key_Space);
    QVERIFY(links.isBad(1));
    list->setCurrentIndex(list->model()->index(2, 0));
    QTest::keyClick(list, Qt::Key_F4);
    QVERIFY(links.isBad(2));
    QCOMPARE(links.unjudgedCount(), 0);
}

PELMIK_WEB_ENGINE_TEST_MAIN(TestWindowReal)

#include "tst_window_real.moc"
