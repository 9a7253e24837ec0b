// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The automatic run as a user controls it: the real window and its real
// error boxes on the X display, under a real window manager (openbox), driven
// with real X input (xdotool). The user is played by a thread of its own,
// which sees only what is on the screen, while the window's thread runs the
// event loop and, inside it, the boxes' nested loops.
#include "app/app_title.h"
#include "app/labeled_edit.h"
#include "app/unit1.h"
#include "check/auto_run.h"
#include "linklist/link_list.h"
#include "runtime/interval_timer.h"
#include "runtime/prompts.h"
#include "support/fake_browser.h"
#include "support/form_controls.h"
#include "support/scripted_server.h"
#include "support/window_manager.h"
#include "support/x_display.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using namespace pelmik;

namespace
{

const QString MainWindow = QStringLiteral("^Pelmik 1\\.02$");

// The error boxes' caption, as a window title pattern.
QString boxTitle()
{
    return u'^' + QRegularExpression::escape(applicationTitle()) + u'$';
}

const QByteArray Unavailable = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n";
const QByteArray Found = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nhghltd";

// Waits for the condition, looking every 50 ms, up to timeoutMs.
bool eventually(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

void pauseFor(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The user's part, on a thread of its own. It returns what went wrong, or
// nothing.
class User
{
public:
    explicit User(std::function<QString()> part)
        : m_thread([this, part = std::move(part)] {
              m_failure = part();
              m_done = true;
          })
    {
    }
    ~User() { m_thread.join(); }
    bool done() const { return m_done; }
    // Read only once done() holds.
    QString failure() const { return m_failure; }

private:
    std::atomic<bool> m_done{false};
    QString m_failure;
    std::thread m_thread;
};

// The real window, its run's proxy fields pointing at a loopback server that
// plays both the proxy and the search service.
struct Window {
    ScriptedServer server;
    TForm1 form{nullptr, [](QWidget *parent) { return new FakeBrowser(parent); }};

    Window(ScriptedServer::Handler handler, const QList<QByteArray> &entries, const QString &base,
           const QString &extra)
        : server(std::move(handler))
    {
        for (const QByteArray &entry : entries)
            form.links().append(entry);
        controlsOf(form).CheckBox1->setChecked(true);
        controlsOf(form).LabeledEdit2->setText(QStringLiteral("127.0.0.1"));
        controlsOf(form).LabeledEdit3->setText(QString::number(server.port()));
        controlsOf(form).LabeledEdit1->setText(base);
        controlsOf(form).LabeledEdit6->setText(extra);
        form.show();
    }

    // Where a user clicks a button, in the window's own coordinates.
    static QPoint at(const QWidget *control) { return control->geometry().center(); }

    // From the user's thread: clicks Start, then, 1.5 s into the first
    // request (which the server holds longer), clicks the other point. Empty
    // when all went as a user would see it, else what did not.
    QString clickDuringTheFirstFetch(QPoint start, QPoint during)
    {
        const quint32 main = XDisplay::waitForWindow(MainWindow, 10000);
        if (!main || !XDisplay::click(main, start))
            return QStringLiteral("no main window to click");
        if (!eventually([this] { return !server.requests().isEmpty(); }, 10000))
            return QStringLiteral("no request came");
        pauseFor(1500);
        if (!XDisplay::click(main, during))
            return QStringLiteral("xdotool failed");
        return {};
    }
};

// Looks at the boxes from the window's thread, whichever loop runs: records
// their texts, and past the deadline pauses the run and closes them, so that
// a test that fails ends instead of waiting for ever.
class BoxWatch
{
public:
    explicit BoxWatch(TForm1 &form, int deadlineMs = 90000)
    {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout, &form, [this, &form, deadlineMs] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                    texts << box->text();
            if (m_clock.elapsed() < deadlineMs)
                return;
            gaveUp = true;
            controlsOf(form).Button8->click();
            if (auto *top = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                top->button(QMessageBox::Ok)->click();
        });
        m_timer.start(20);
    }

    QSet<QString> texts;
    bool gaveUp = false;

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
};

} // namespace

class TestAutoRunReal : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void failingRunStopsByKeys_data();
    void failingRunStopsByKeys();
    void pauseClickedDuringABlockedFetch_data();
    void pauseClickedDuringABlockedFetch();
    void clearClickedDuringTheLastFetch();
    // Last: its last row stops the manager, and a manager started again, or
    // windows of a program that began without one, are not what a user has.
    void boxesCloseByKeysInARow_data();
    void boxesCloseByKeysInARow();

private:
    std::unique_ptr<WindowManager> m_manager;
};

void TestAutoRunReal::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "needs an X display");
}

// Every case runs under the window manager unless its row says otherwise.
void TestAutoRunReal::init()
{
    const bool wanted =
        !QTest::currentDataTag() || qstrcmp(QTest::currentDataTag(), "bare X server") != 0;
    if (!wanted) {
        m_manager.reset();
        return;
    }
    if (!m_manager)
        m_manager = std::make_unique<WindowManager>();
    QVERIFY2(m_manager->error().isEmpty(), qPrintable(m_manager->error()));
}

void TestAutoRunReal::cleanupTestCase()
{
    m_manager.reset();
}

void TestAutoRunReal::boxesCloseByKeysInARow_data()
{
    QTest::addColumn<bool>("managed");
    QTest::newRow("openbox") << true;
    // Without a manager nobody moves the focus when a box goes.
    QTest::newRow("bare X server") << false;
}

// Ten error boxes, each opened inside the one before as failed ticks open
// them; Return pressed ten times closes one box each time, and then the
// keyboard is back on the control that had it.
void TestAutoRunReal::boxesCloseByKeysInARow()
{
    QFETCH(bool, managed);

    TForm1 form(nullptr, [](QWidget *parent) { return new FakeBrowser(parent); });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, 20000));
    // A window of a program that has had no input yet is not given the focus
    // by openbox; a click into it is, as a user's would be.
    QVERIFY(XDisplay::click(quint32(form.winId()), {1060, 720}));
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form, 10000));
    controlsOf(form).Button8->setFocus();
    for (int i = 1; i <= 10; ++i)
        QMetaObject::invokeMethod(
            &form, [&form, i] { form.prompts().showError(QStringLiteral("failure %1").arg(i)); },
            Qt::QueuedConnection);

    const QString boxes = boxTitle();
    quint32 activeAtEnd = 0;
    User user([&]() -> QString {
        if (!eventually([&] { return XDisplay::windows(boxes).size() == 10; }, 20000))
            return QStringLiteral("ten boxes did not come");
        for (int open = 10; open > 0; --open) {
            if (!XDisplay::key(QStringLiteral("Return")))
                return QStringLiteral("xdotool failed");
            if (!eventually([&] { return XDisplay::windows(boxes).size() == open - 1; }, 5000))
                return QStringLiteral("Return number %1 left %2 boxes open")
                    .arg(11 - open)
                    .arg(XDisplay::windows(boxes).size());
        }
        pauseFor(300);
        activeAtEnd = XDisplay::activeWindow();
        return {};
    });
    BoxWatch watch(form, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(user.done(), 90000);
    QVERIFY2(user.failure().isEmpty(), qPrintable(user.failure()));
    QVERIFY(!watch.gaveUp);
    // Only a manager keeps track of an active window.
    if (managed)
        QCOMPARE(activeAtEnd, quint32(form.winId()));
    QTRY_COMPARE(QApplication::focusWidget(), controlsOf(form).Button8);
}

void TestAutoRunReal::failingRunStopsByKeys_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("extra");

    // A base delay of 0 at Start gives no ticks; it is set once the run goes.
    QTest::newRow("0/0") << "0"
                         << "0";
    QTest::newRow("100/0") << "100"
                           << "0";
    QTest::newRow("500/0") << "500"
                           << "0";
}

// A service that fails every request: the user clicks "Старт автомата",
// presses Return while a box is open and clicks "Пауза" once none is. The
// run pauses within a few presses, and no request follows.
void TestAutoRunReal::failingRunStopsByKeys()
{
    QFETCH(QString, base);
    QFETCH(QString, extra);

    Window w([](const ScriptedServer::Request &) { return Script().send(Unavailable); },
             {"one.example", "two.example"}, base == "0" ? QStringLiteral("1") : base, extra);
    QObject::connect(controlsOf(w.form).Button7, &QPushButton::clicked, &w.form,
                     [&w, base] { controlsOf(w.form).LabeledEdit1->setText(base); });
    QVERIFY(QTest::qWaitForWindowExposed(&w.form, 20000));

    const QString boxes = boxTitle();
    const QPoint start = Window::at(controlsOf(w.form).Button7),
                 pause = Window::at(controlsOf(w.form).Button8);
    int presses = 0;
    User user([&]() -> QString {
        const quint32 main = XDisplay::waitForWindow(MainWindow, 10000);
        if (!main || !XDisplay::click(main, start))
            return QStringLiteral("no main window to click");
        if (!eventually([&] { return !XDisplay::windows(boxes).isEmpty(); }, 10000))
            return QStringLiteral("no box came");
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            if (!XDisplay::windows(boxes).isEmpty()) {
                XDisplay::key(QStringLiteral("Return"));
                ++presses;
                pauseFor(200);
                continue;
            }
            XDisplay::click(main, pause);
            ++presses;
            pauseFor(500);
            if (XDisplay::windows(boxes).isEmpty())
                return {};
        }
        return QStringLiteral("still going after %1 presses").arg(presses);
    });
    BoxWatch watch(w.form);
    QTRY_VERIFY_WITH_TIMEOUT(user.done(), 120000);
    QVERIFY2(user.failure().isEmpty(), qPrintable(user.failure()));
    QVERIFY(!watch.gaveUp);
    qInfo("%d presses (Return and the click on \"Пауза\") stopped the run", presses);
    QVERIFY2(presses <= 6, qPrintable(QString::number(presses)));
    QVERIFY(!controlsOf(w.form).Timer1->enabled());
    const qsizetype requests = w.server.requests().size();
    QTest::qWait(3000);
    QCOMPARE(w.server.requests().size(), requests);
    QCOMPARE(watch.texts, QSet<QString>{QStringLiteral("HTTP/1.1 503 Service Unavailable.")});
    QCOMPARE(w.form.autoRun().AutoPos(), 0);
}

void TestAutoRunReal::pauseClickedDuringABlockedFetch_data()
{
    QTest::addColumn<QByteArray>("answer"); // after 3 s
    QTest::addColumn<QString>("error");     // the box it brings; empty: none
    QTest::addColumn<int>("judged");        // AutoPos afterwards

    QTest::newRow("the fetch fails")
        << Unavailable << QStringLiteral("HTTP/1.1 503 Service Unavailable.") << 0;
    QTest::newRow("the fetch succeeds") << Found << QString() << 1;
}

// The first request waits 3 s for its answer, blocking the window; the user
// clicks "Пауза" 1.5 s into that wait. No later tick fetches; a failure
// still shows its box, which the user closes.
void TestAutoRunReal::pauseClickedDuringABlockedFetch()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, error);
    QFETCH(int, judged);

    Window w(
        [answer](const ScriptedServer::Request &r) {
            return r.connection == 0 ? Script().pause(3000).send(answer)
                                     : Script().send(Unavailable);
        },
        {"one.example", "two.example"}, QStringLiteral("1000"), QStringLiteral("0"));
    QVERIFY(QTest::qWaitForWindowExposed(&w.form, 20000));

    const QString boxes = boxTitle();
    const QPoint start = Window::at(controlsOf(w.form).Button7),
                 pause = Window::at(controlsOf(w.form).Button8);
    const bool expectBox = !error.isEmpty();
    User user([&]() -> QString {
        if (const QString failed = w.clickDuringTheFirstFetch(start, pause); !failed.isEmpty())
            return failed;
        if (expectBox) {
            if (!eventually([&] { return !XDisplay::windows(boxes).isEmpty(); }, 10000))
                return QStringLiteral("the failure's box did not come");
            // The watch looks every 20 ms, and a busy machine can hold it
            // back: closed at once, the box could go unseen.
            pauseFor(300);
            XDisplay::key(QStringLiteral("Return"));
            if (!eventually([&] { return XDisplay::windows(boxes).isEmpty(); }, 5000))
                return QStringLiteral("the box did not close");
        }
        // An interval and a back-off, and more: a tick that was to come has.
        pauseFor(3500);
        return {};
    });
    BoxWatch watch(w.form);
    QTRY_VERIFY_WITH_TIMEOUT(user.done(), 60000);
    QVERIFY2(user.failure().isEmpty(), qPrintable(user.failure()));
    QVERIFY(!watch.gaveUp);
    QCOMPARE(w.server.requests().size(), 1);
    QVERIFY(!controlsOf(w.form).Timer1->enabled());
    QCOMPARE(watch.texts, expectBox ? QSet<QString>{error} : QSet<QString>{});
    QCOMPARE(w.form.autoRun().AutoPos(), judged);
}

// The last entry's request waits 3 s for its answer, blocking the window; the
// user clicks "Очистить ссылки" 1.5 s into that wait. The click counts before
// the completion box opens, which would shut it out: the list is empty, the
// completion box still comes, and no error box does.
void TestAutoRunReal::clearClickedDuringTheLastFetch()
{
    Window w([](const ScriptedServer::Request &) { return Script().pause(3000).send(Found); },
             {"one.example"}, QStringLiteral("500"), QStringLiteral("0"));
    QVERIFY(QTest::qWaitForWindowExposed(&w.form, 20000));

    const QString boxes = boxTitle();
    const QPoint start = Window::at(controlsOf(w.form).Button7),
                 clear = Window::at(controlsOf(w.form).Button4);
    User user([&]() -> QString {
        if (const QString failed = w.clickDuringTheFirstFetch(start, clear); !failed.isEmpty())
            return failed;
        if (!eventually([&] { return !XDisplay::windows(boxes).isEmpty(); }, 10000))
            return QStringLiteral("the completion box did not come");
        // Long enough for a click handed over late to reach a window that
        // the box has shut out.
        pauseFor(500);
        XDisplay::key(QStringLiteral("Return"));
        if (!eventually([&] { return XDisplay::windows(boxes).isEmpty(); }, 5000))
            return QStringLiteral("the box did not close");
        pauseFor(1000);
        return {};
    });
    BoxWatch watch(w.form);
    QTRY_VERIFY_WITH_TIMEOUT(user.done(), 60000);
    QVERIFY2(user.failure().isEmpty(), qPrintable(user.failure()));
    QVERIFY(!watch.gaveUp);
    QCOMPARE(w.form.links().count(), 0);
    QCOMPARE(watch.texts, QSet<QString>{QStringLiteral("Автопроверка завершена!")});
    QCOMPARE(w.server.requests().size(), 1);
    QVERIFY(!controlsOf(w.form).Timer1->enabled());
    QCOMPARE(w.form.autoRun().AutoPos(), 1);
    QCOMPARE(controlsOf(w.form).ProgressBar1->value(), 1);
}

QTEST_MAIN(TestAutoRunReal)
#include "tst_auto_run_real.moc"
