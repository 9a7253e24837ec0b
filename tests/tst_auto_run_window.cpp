// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The automatic run through the window, with the real HTTP client reaching a
// loopback server through the window's proxy fields: the server plays both the
// proxy and the search service, so nothing leaves the machine.
#include "app/app_title.h"
#include "app/labeled_edit.h"
#include "app/start_up.h"
#include "app/unit1.h"
#include "check/auto_run.h"
#include "check/query_url.h"
#include "linklist/link_list.h"
#include "runtime/interval_timer.h"
#include "support/fake_browser.h"
#include "support/form_controls.h"
#include "support/results_pages.h"
#include "support/scripted_prompts.h"
#include "support/scripted_server.h"
#include "support/test_pki.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <memory>

using namespace pelmik;

namespace
{

QByteArray ok(const QByteArray &body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray chunked(const QList<QByteArray> &chunks)
{
    QByteArray answer = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (const QByteArray &chunk : chunks)
        answer += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    return answer + "0\r\n\r\n";
}

// The entry a request asks about: the first quoted address of the query.
QByteArray entryOf(const QByteArray &head)
{
    const QByteArray open = "url%3D%22";
    const qsizetype from = head.indexOf(open) + open.size();
    return head.mid(from, head.indexOf("%22", from) - from);
}

// The search service as the tests need it, keyed by entry. "flaky" fails
// its first request; "unknown" and "caps" (the marker in capitals) get the
// service's "nothing found"; everything else a page with the marker.
struct SearchService {
    std::shared_ptr<std::atomic<bool>> flakyFailed = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> allKnown = std::make_shared<std::atomic<bool>>(false);
    // Every request answered 503, or sent to the captcha.
    enum Mode { Up, Down, Captcha };
    std::shared_ptr<std::atomic<int>> mode = std::make_shared<std::atomic<int>>(Up);

    ScriptedServer::Handler handler() const
    {
        return [failed = flakyFailed, allKnown = allKnown,
                mode = mode](const ScriptedServer::Request &r) {
            if (*mode == Down)
                return Script().send(
                    "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n");
            if (*mode == Captcha)
                return Script().send("HTTP/1.1 302 Found\r\nLocation: "
                                     "http://yandex.ru/showcaptcha?retpath=x\r\n"
                                     "Content-Length: 0\r\n\r\n");
            const QByteArray entry = entryOf(r.head);
            const QByteArray known = ok("<p>found: <b class=\"hghltd\">" + entry + "</b></p>");
            if (*allKnown)
                return Script().send(known);
            if (entry == "unknown.example")
                return Script().send(ok(pages::nothingFound()));
            if (entry == "caps.example")
                return Script().send(
                    ok("<b class=\"HGHLTD\">caps.example</b>" + pages::nothingFound()));
            // The marker is split across two chunks: the decoded body is what
            // is searched.
            if (entry == "chunked.example")
                return Script().send(chunked({"<b class=\"hgh", "ltd\">chunked</b>"}));
            if (entry == "flaky.example" && !failed->exchange(true))
                return Script().send(
                    "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n");
            return Script().send(known);
        };
    }
};

// Records what the window showed at the moment each box opened.
class RecordingPrompts : public ScriptedPrompts
{
public:
    TForm1 *form = nullptr;
    struct Seen {
        int position, maximum;
        bool timerEnabled;
    };
    QList<Seen> atInfo;
    // For each error box: whether a later tick ran while it was open.
    QList<bool> tickedWhileOpen;
    // Whether an error box stands in for its event loop until a tick came.
    bool waitInErrorBoxes = true;

    void showInfo(const QString &text) override
    {
        ScriptedPrompts::showInfo(text);
        atInfo << Seen{controlsOf(form).ProgressBar1->value(),
                       controlsOf(form).ProgressBar1->maximum(),
                       controlsOf(form).Timer1->enabled()};
    }
    void showError(const QString &message) override
    {
        ScriptedPrompts::showError(message);
        if (!waitInErrorBoxes || !controlsOf(form).Timer1->enabled()) {
            tickedWhileOpen << false;
            return;
        }
        // Stand in for the box's own event loop; the timer must keep ticking
        // in it. The wait ends when a tick has moved the run, and gives up
        // long after that could have happened.
        const qsizetype infos = this->infos.size();
        const qint32 before = form->autoRun().AutoPos();
        tickedWhileOpen << QTest::qWaitFor(
            [&] { return form->autoRun().AutoPos() != before || this->infos.size() != infos; },
            10000);
    }
};

struct Fixture {
    SearchService service;
    ScriptedServer server{service.handler()};
    RecordingPrompts prompts;
    std::unique_ptr<TForm1> form;

    explicit Fixture(const QList<QByteArray> &entries)
    {
        form = std::make_unique<TForm1>(&prompts,
                                        [](QWidget *parent) { return new FakeBrowser(parent); });
        prompts.form = form.get();
        for (const QByteArray &e : entries)
            form->links().append(e);
        controlsOf(form).CheckBox1->setChecked(true);
        controlsOf(form).LabeledEdit2->setText(QStringLiteral("127.0.0.1"));
        controlsOf(form).LabeledEdit3->setText(QString::number(server.port()));
        controlsOf(form).LabeledEdit1->setText(QStringLiteral("1"));
        controlsOf(form).LabeledEdit6->setText(QStringLiteral("20"));
    }

    QList<bool> marks() const
    {
        QList<bool> out;
        for (int i = 0; i < form->links().count(); ++i)
            out << form->links().isBad(i);
        return out;
    }

    QList<QByteArray> askedEntries() const
    {
        QList<QByteArray> out;
        for (const ScriptedServer::Request &r : server.requests())
            out << entryOf(r.head);
        return out;
    }
};

} // namespace

class TestAutoRunWindow : public QObject
{
    Q_OBJECT
private slots:
    // The view drawn as the program draws it.
    void initTestCase();
    void wholeRun();
    void httpsRunThroughTheProxy();
    void httpsFollowsTheServiceRedirects();
    void requestHeads();
    void pauseThenContinue();
    void restartKeepsMarks();
    void continueAfterTheEnd();
    void realCompletionBoxClosedByKey();
    void realErrorBoxesStayBounded();
    void retryWaitShown_data();
    void retryWaitShown();
    void closeDuringRun_data();
    void closeDuringRun();
    void captchaWaitShown_data();
    void captchaWaitShown();
    void newListMidRun_data();
    void newListMidRun();

private:
    TestPki m_pki;
};

void TestAutoRunWindow::initTestCase()
{
    drawBrowserViewInSoftware();
    m_pki.trustOnlyTestCa();
}

void TestAutoRunWindow::wholeRun()
{
    const QList<QByteArray> entries = {"known.example",   "unknown.example", "caps.example",
                                       "chunked.example", "flaky.example",   "handmarked.example"};
    Fixture f(entries);
    f.form->links().setMark(5, true);
    controlsOf(f.form).Button7->click();
    QTRY_COMPARE(f.prompts.infos.size(), 1);

    QCOMPARE(f.prompts.infos, QStringList{QStringLiteral("Автопроверка завершена!")});
    // While the completion box was open the bar stood one short of the end
    // and no tick could come.
    QCOMPARE(f.prompts.atInfo.first().position, 5);
    QCOMPARE(f.prompts.atInfo.first().maximum, 6);
    QVERIFY(!f.prompts.atInfo.first().timerEnabled);
    QCOMPARE(controlsOf(f.form).ProgressBar1->value(), 6);
    QCOMPARE(f.form->autoRun().AutoPos(), 6);
    QVERIFY(!controlsOf(f.form).Timer1->enabled());

    QCOMPARE(f.marks(), (QList<bool>{false, true, true, false, false, true}));
    // The failed request was reported, and the timer went on ticking while
    // its box was open: that tick fetched the entry again.
    QCOMPARE(f.prompts.errors, QStringList{QStringLiteral("HTTP/1.1 503 Service Unavailable")});
    QCOMPARE(f.prompts.tickedWhileOpen, QList<bool>{true});
    QCOMPARE(
        f.askedEntries(),
        (QList<QByteArray>{"known.example", "unknown.example", "caps.example", "chunked.example",
                           "flaky.example", "flaky.example", "handmarked.example"}));
    QCOMPARE(controlsOf(f.form).Label6->text(), QStringLiteral("handmarked.example"));
    QCOMPARE(controlsOf(f.form).RichEdit1->text(),
             QByteArray("<p>found: <b class=\"hghltd\">handmarked.example</b></p>"));
}

// "HTTPS" ticked: the run asks the search host over TLS inside the proxy's
// tunnel, judges both entries, and the exports come out as ever.
void TestAutoRunWindow::httpsRunThroughTheProxy()
{
    SearchService service;
    ScriptedServer server(
        [page = service.handler()](const ScriptedServer::Request &r) {
            if (r.head.startsWith("CONNECT "))
                return Script().send("HTTP/1.1 200 Connection established\r\n\r\n").startTls();
            return page(r);
        },
        m_pki.issue({SearchHost}), false);
    RecordingPrompts prompts;
    TForm1 form(&prompts, [](QWidget *parent) { return new FakeBrowser(parent); });
    prompts.form = &form;
    form.links().append("known.example");
    form.links().append("unknown.example");
    controlsOf(form).CheckBox1->setChecked(true);
    controlsOf(form).CheckBox3->setChecked(true);
    controlsOf(form).LabeledEdit2->setText(QStringLiteral("127.0.0.1"));
    controlsOf(form).LabeledEdit3->setText(QString::number(server.port()));
    controlsOf(form).LabeledEdit1->setText(QStringLiteral("1"));
    controlsOf(form).LabeledEdit6->setText(QStringLiteral("20"));

    controlsOf(form).Button7->click();
    QTRY_COMPARE(prompts.infos.size(), 1);
    QCOMPARE(prompts.errors, QStringList());
    QCOMPARE(form.links().isBad(0), false);
    QCOMPARE(form.links().isBad(1), true);

    const QList<ScriptedServer::Request> requests = server.requests();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests[0].head, QByteArray("CONNECT yandex.ru:443 HTTP/1.1\r\n"
                                          "Host: yandex.ru:443\r\n\r\n"));
    QCOMPARE(requests[2].head,
             QByteArray("GET /yandsearch?rpt=rad&text=url%3D%22unknown.example%22%7Curl%3D%22www."
                        "unknown.example%22 HTTP/1.1\r\n"
                        "Content-Type: text/html\r\nHost: yandex.ru\r\n"
                        "Accept: text/html, */*\r\n"
                        "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n\r\n"));
    // One tunnel carries the whole run.
    QCOMPARE(requests[2].connection, 0);

    QTemporaryDir dir;
    prompts.saveAnswers << dir.filePath("good.txt") << dir.filePath("bad.txt");
    controlsOf(form).Button5->click();
    controlsOf(form).Button6->click();
    QCOMPARE(prompts.errors, QStringList());
    QFile good(dir.filePath("good.txt")), bad(dir.filePath("bad.txt"));
    QVERIFY(good.open(QIODevice::ReadOnly) && bad.open(QIODevice::ReadOnly));
    QCOMPARE(good.readAll(), QByteArray("http://known.example\r\n"));
    QCOMPARE(bad.readAll(), QByteArray("http://unknown.example\r\n"));
}

// The window's client follows the service's redirect from "/yandsearch" to
// its newer results path on its other host, and judges the page found there.
void TestAutoRunWindow::httpsFollowsTheServiceRedirects()
{
    ScriptedServer server(
        [](const ScriptedServer::Request &r) {
            if (r.head.startsWith("CONNECT "))
                return Script().send("HTTP/1.1 200 Connection established\r\n\r\n").startTls();
            const QByteArray entry = entryOf(r.head);
            if (r.head.startsWith("GET /yandsearch"))
                return Script().send("HTTP/1.1 302 Found\r\nLocation: https://ya.ru/search/?text=" +
                                     entry + "\r\nContent-Length: 0\r\n\r\n");
            const qsizetype from = r.head.indexOf("text=") + 5;
            const QByteArray text = r.head.mid(from, r.head.indexOf(' ', from) - from);
            return Script().send(
                ok(text == "known.example" ? "<b class=\"hghltd\">x</b>" : pages::nothingFound()));
        },
        m_pki.issue({SearchHost, "ya.ru"}), false);
    RecordingPrompts prompts;
    TForm1 form(&prompts, [](QWidget *parent) { return new FakeBrowser(parent); });
    prompts.form = &form;
    form.links().append("known.example");
    form.links().append("unknown.example");
    controlsOf(form).CheckBox1->setChecked(true);
    controlsOf(form).CheckBox3->setChecked(true);
    controlsOf(form).LabeledEdit2->setText(QStringLiteral("127.0.0.1"));
    controlsOf(form).LabeledEdit3->setText(QString::number(server.port()));
    controlsOf(form).LabeledEdit1->setText(QStringLiteral("1"));
    controlsOf(form).LabeledEdit6->setText(QStringLiteral("20"));

    controlsOf(form).Button7->click();
    QTRY_COMPARE(prompts.infos.size(), 1);
    QCOMPARE(prompts.errors, QStringList());
    QCOMPARE(form.links().isBad(0), false);
    QCOMPARE(form.links().isBad(1), true);
    QByteArrayList lines;
    for (const ScriptedServer::Request &r : server.requests())
        lines << r.head.left(r.head.indexOf(" HTTP/1.1"));
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines.mid(2, 2),
             (QByteArrayList{"CONNECT ya.ru:443", "GET /search/?text=known.example"}));
}

void TestAutoRunWindow::requestHeads()
{
    Fixture f({"example.com", "example.com/?x=1&y=2"});
    controlsOf(f.form).Button7->click();
    QTRY_COMPARE(f.prompts.infos.size(), 1);

    const QList<ScriptedServer::Request> requests = f.server.requests();
    QCOMPARE(requests.size(), 2);
    const QByteArray tail = " HTTP/1.1\r\n"
                            "Content-Type: text/html\r\n"
                            "Host: yandex.ru\r\n"
                            "Accept: text/html, */*\r\n"
                            "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
                            "\r\n";
    QCOMPARE(requests[0].head,
             "GET http://yandex.ru:80/yandsearch?rpt=rad&text=url%3D%22example.com%22%7Curl%3D%"
             "22www.example.com%22" +
                 tail);
    QCOMPARE(requests[1].head,
             "GET http://yandex.ru:80/yandsearch?rpt=rad&text=url%3D%22example.com/?x=1%26y=2%22%"
             "7Curl%3D%22www.example.com/?x=1%26y=2%22" +
                 tail);
    // One connection to the proxy serves the whole run.
    QCOMPARE(requests[1].connection, 0);
}

void TestAutoRunWindow::pauseThenContinue()
{
    Fixture f({"one.example", "two.example", "three.example", "four.example"});
    // Pause as soon as the second entry has been judged, from inside that tick.
    QObject::connect(controlsOf(f.form).ProgressBar1, &QProgressBar::valueChanged, f.form.get(),
                     [&f](int value) {
                         if (value == 2)
                             controlsOf(f.form).Button8->click();
                     });
    controlsOf(f.form).Button7->click();
    QTRY_COMPARE(f.form->autoRun().AutoPos(), 2);
    QVERIFY(!controlsOf(f.form).Timer1->enabled());
    QCOMPARE(f.server.requests().size(), 2);
    // A paused run does not look like a running one, to a screen reader
    // either.
    QLabel *label = controlsOf(f.form).Label6;
    QCOMPARE(label->text(), QStringLiteral("two.example — пауза"));
    QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), label->text());

    controlsOf(f.form).Button9->click();
    QCOMPARE(label->text(), QStringLiteral("two.example"));
    QTRY_COMPARE(f.prompts.infos.size(), 1);
    QCOMPARE(f.askedEntries(),
             (QList<QByteArray>{"one.example", "two.example", "three.example", "four.example"}));
    QCOMPARE(f.form->autoRun().AutoPos(), 4);
}

void TestAutoRunWindow::restartKeepsMarks()
{
    Fixture f({"known.example", "unknown.example", "caps.example"});
    controlsOf(f.form).Button7->click();
    QTRY_COMPARE(f.prompts.infos.size(), 1);
    QCOMPARE(f.marks(), (QList<bool>{false, true, true}));

    // The service knows every address now; the marks of the first run stay.
    *f.service.allKnown = true;
    controlsOf(f.form).Button7->click();
    QTRY_COMPARE(f.prompts.infos.size(), 2);
    QCOMPARE(f.marks(), (QList<bool>{false, true, true}));
    QCOMPARE(f.askedEntries().mid(3),
             (QList<QByteArray>{"known.example", "unknown.example", "caps.example"}));
    QCOMPARE(f.prompts.atInfo[1].position, 2);
    QCOMPARE(controlsOf(f.form).ProgressBar1->value(), 3);
    QVERIFY(f.prompts.errors.isEmpty());
}

void TestAutoRunWindow::continueAfterTheEnd()
{
    Fixture f({"known.example", "unknown.example"});
    controlsOf(f.form).Button7->click();
    QTRY_COMPARE(f.prompts.infos.size(), 1);

    controlsOf(f.form).Button9->click();
    QVERIFY(controlsOf(f.form).Timer1->enabled());
    QTRY_COMPARE(f.prompts.errors.size(), 1);
    QCOMPARE(f.prompts.errors.first(), QStringLiteral("List index out of bounds (2)"));
    // The index error stopped the timer before its box opened.
    QCOMPARE(f.prompts.tickedWhileOpen, QList<bool>{false});
    QVERIFY(!controlsOf(f.form).Timer1->enabled());
    QCOMPARE(f.server.requests().size(), 2);
    QCOMPARE(f.form->autoRun().AutoPos(), 2);
    QCOMPARE(controlsOf(f.form).ProgressBar1->value(), 2);
}

// The completion box of the window itself, closed by Esc the way a user
// would: the bar reaches the end only once it is gone.
void TestAutoRunWindow::realCompletionBoxClosedByKey()
{
    SearchService service;
    ScriptedServer server(service.handler());
    TForm1 form(nullptr, [](QWidget *parent) { return new FakeBrowser(parent); });
    form.links().append("known.example");
    controlsOf(form).CheckBox1->setChecked(true);
    controlsOf(form).LabeledEdit2->setText(QStringLiteral("127.0.0.1"));
    controlsOf(form).LabeledEdit3->setText(QString::number(server.port()));
    controlsOf(form).LabeledEdit1->setText(QStringLiteral("1"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    struct Seen {
        bool seen = false;
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::Critical;
        int position = -1;
    } seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &form, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || seen.seen)
            return;
        seen = {true, box->windowTitle(), box->text(), box->icon(),
                controlsOf(form).ProgressBar1->value()};
        QTest::keyClick(box, Qt::Key_Escape);
    });
    poll.start(10);

    controlsOf(form).Button7->click();
    QTRY_VERIFY(seen.seen);
    QTRY_COMPARE(controlsOf(form).ProgressBar1->value(), 1);
    QCOMPARE(seen.title, applicationTitle());
    QCOMPARE(seen.text, QStringLiteral("Автопроверка завершена!"));
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    QCOMPARE(seen.position, 0);
    QCOMPARE(form.autoRun().AutoPos(), 1);
    QVERIFY(!controlsOf(form).Timer1->enabled());
    QVERIFY(!QApplication::activeModalWidget());
}

// A service that refuses every query, with the window's own error boxes left
// open: each box's loop runs the next tick, whose box opens on top, up to
// ten. Ticks go on without boxes; when the service comes back the run ends
// by itself, its completion box on top of the ten.
void TestAutoRunWindow::realErrorBoxesStayBounded()
{
    auto failing = std::make_shared<std::atomic<bool>>(true);
    ScriptedServer server([failing](const ScriptedServer::Request &r) {
        if (*failing)
            return Script().send("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n");
        return Script().send(ok("<b class=\"hghltd\">" + entryOf(r.head) + "</b>"));
    });
    TForm1 form(nullptr, [](QWidget *parent) { return new FakeBrowser(parent); });
    for (const char *entry : {"one.example", "two.example", "three.example"})
        form.links().append(entry);
    controlsOf(form).CheckBox1->setChecked(true);
    controlsOf(form).LabeledEdit2->setText(QStringLiteral("127.0.0.1"));
    controlsOf(form).LabeledEdit3->setText(QString::number(server.port()));
    controlsOf(form).LabeledEdit1->setText(QStringLiteral("20"));
    controlsOf(form).LabeledEdit6->setText(QStringLiteral("0"));
    // Failures in a row wait longer and longer; shortened here so that the
    // boxes pile up within the test's time, which is what the bound is for.
    form.autoRun().setBackoffStep(1);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    struct Seen {
        int mostErrorBoxes = 0;
        qsizetype requestsAtTen = -1;
        int errorBoxesUnderCompletion = -1;
        bool completionOnTop = false;
        QString completionText;
        QSet<QString> errorTexts;
        bool finished = false;
        bool gaveUp = false;
    } seen;
    const auto openBoxes = [] {
        QList<QMessageBox *> boxes;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                boxes << box;
        return boxes;
    };
    // Everything happens inside the boxes' nested loops, so the test looks
    // and acts from a timer that runs in whichever loop is innermost.
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &form, [&] {
        const QList<QMessageBox *> boxes = openBoxes();
        QMessageBox *completion = nullptr;
        int errorBoxes = 0;
        for (QMessageBox *box : boxes) {
            if (box->icon() == QMessageBox::Critical) {
                ++errorBoxes;
                seen.errorTexts << box->text();
            } else {
                completion = box;
            }
        }
        seen.mostErrorBoxes = qMax(seen.mostErrorBoxes, errorBoxes);
        auto *top = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (clock.elapsed() > 60000 && !seen.finished) {
            // A safety net, not a measurement: stop the run and close all.
            seen.gaveUp = true;
            controlsOf(form).Button8->click();
            if (top)
                top->button(QMessageBox::Ok)->click();
            seen.finished = boxes.isEmpty();
            return;
        }
        if (!completion && seen.errorBoxesUnderCompletion < 0) {
            if (errorBoxes == 10 && seen.requestsAtTen < 0)
                seen.requestsAtTen = server.requests().size();
            // Ten more failed ticks with no box of their own, then the
            // service comes back.
            if (seen.requestsAtTen >= 0 && server.requests().size() >= seen.requestsAtTen + 10)
                *failing = false;
            return;
        }
        if (seen.errorBoxesUnderCompletion < 0) {
            seen.errorBoxesUnderCompletion = errorBoxes;
            seen.completionOnTop = top == completion;
            seen.completionText = completion->text();
        }
        // Close from the top, one box per poll, as a user would.
        if (top)
            top->button(QMessageBox::Ok)->click();
        seen.finished = boxes.isEmpty();
    });
    poll.start(10);

    controlsOf(form).Button7->click();
    QTRY_VERIFY_WITH_TIMEOUT(seen.finished, 90000);
    poll.stop();
    QVERIFY(!seen.gaveUp);
    QCOMPARE(seen.mostErrorBoxes, 10);
    QCOMPARE(seen.errorBoxesUnderCompletion, 10);
    QVERIFY(seen.completionOnTop);
    QCOMPARE(seen.completionText, QStringLiteral("Автопроверка завершена!"));
    QCOMPARE(seen.errorTexts, QSet<QString>{QStringLiteral("HTTP/1.1 503 Service Unavailable.")});
    QVERIFY(server.requests().size() >= seen.requestsAtTen + 10 + 3);
    QCOMPARE(form.autoRun().AutoPos(), 3);
    QCOMPARE(controlsOf(form).ProgressBar1->value(), 3);
    QVERIFY(!controlsOf(form).Timer1->enabled());
    QVERIFY(openBoxes().isEmpty());
}

void TestAutoRunWindow::closeDuringRun_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QList<int>>("questions"); // the unexported marks each named
    QTest::newRow("a mark the run set: asked") << QByteArray("unknown.example") << QList<int>{1, 1};
    QTest::newRow("no mark yet: not asked") << QByteArray("known.example") << QList<int>{};
}

// Closing while the run goes on asks as closing an idle window does; kept,
// the run goes on.
void TestAutoRunWindow::closeDuringRun()
{
    QFETCH(QByteArray, first);
    QFETCH(QList<int>, questions);
    QList<QByteArray> entries{first};
    for (int i = 0; i < 50; ++i)
        entries << "known.example";
    Fixture f(entries);
    f.form->show();
    controlsOf(f.form).Button7->click();
    QTRY_VERIFY(f.form->autoRun().AutoPos() >= 2);
    QVERIFY(controlsOf(f.form).Timer1->enabled());

    if (!questions.isEmpty()) {
        // The run holds while the question is open: its count stays true.
        qsizetype requestsWhileAsked = -1;
        f.prompts.whileAsking = [&] {
            const qsizetype before = f.server.requests().size();
            QTest::qWait(300);
            requestsWhileAsked = f.server.requests().size() - before;
        };
        QVERIFY(!f.form->close()); // no answer: the window stays
        f.prompts.whileAsking = nullptr;
        QCOMPARE(requestsWhileAsked, 0);
        QVERIFY(f.form->isVisible());
        const qint32 at = f.form->autoRun().AutoPos();
        QTRY_VERIFY(f.form->autoRun().AutoPos() > at);
        f.prompts.closeAnswers.enqueue(true);
    }
    QVERIFY(f.form->close());
    QCOMPARE(f.prompts.closeQuestions, questions);
}

void TestAutoRunWindow::retryWaitShown_data()
{
    QTest::addColumn<QByteArray>("entry");

    QTest::newRow("short entry") << QByteArray("flaky.example");
    // It would run on beneath the frame's border, and the wait with it.
    QTest::newRow("long entry") << "flaky.example/" + QByteArray(300, 'W');
}

// A service that fails three times and then answers: during each back-off
// wait Label6 says so, with the seconds left, and its accessible name says
// the same; the retry that succeeds shows the entry alone. The back-off's
// step and the countdown's second are 100 ms here, so the third wait is "4 s".
void TestAutoRunWindow::retryWaitShown()
{
    QFETCH(QByteArray, entry);

    auto served = std::make_shared<std::atomic<int>>(0);
    ScriptedServer server([served](const ScriptedServer::Request &) {
        if (served->fetch_add(1) < 3)
            return Script().send("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n");
        return Script().send(ok("<b class=\"hghltd\">found</b>"));
    });
    ScriptedPrompts prompts;
    TForm1 form(&prompts, [](QWidget *parent) { return new FakeBrowser(parent); });
    form.links().append(entry);
    controlsOf(form).CheckBox1->setChecked(true);
    controlsOf(form).LabeledEdit2->setText(QStringLiteral("127.0.0.1"));
    controlsOf(form).LabeledEdit3->setText(QString::number(server.port()));
    controlsOf(form).LabeledEdit1->setText(QStringLiteral("10"));
    controlsOf(form).LabeledEdit6->setText(QStringLiteral("0"));
    form.autoRun().setBackoffStep(100);
    form.autoRun().setCountdownSecond(100);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QAccessibleInterface *label = QAccessible::queryAccessibleInterface(controlsOf(form).Label6);
    QVERIFY(label);
    // What Label6 says and what a screen reader is told, each time it changes.
    struct Said {
        QString text, name;
        int right; // the label's last column
    };
    QList<Said> said;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &form, [&] {
        if (said.isEmpty() || said.last().text != controlsOf(form).Label6->text())
            said << Said{controlsOf(form).Label6->text(), label->text(QAccessible::Name),
                         controlsOf(form).Label6->geometry().right()};
    });
    poll.start(5);

    controlsOf(form).Button7->click();
    QTRY_COMPARE_WITH_TIMEOUT(prompts.infos.size(), 1, 20000);
    poll.stop();
    QCOMPARE(prompts.errors, QStringList(3, QStringLiteral("HTTP/1.1 503 Service Unavailable")));

    const QRegularExpression waiting(QStringLiteral("^(.*[^ ]) — повтор через (\\d+) с$"));
    const int border = controlsOf(form).Bevel2->geometry().right() - 1;
    QList<int> figures;
    for (const Said &s : said) {
        // Empty before the run, the label is named after its caption.
        if (s.text.isEmpty())
            continue;
        QCOMPARE(s.name, s.text);
        const QRegularExpressionMatch m = waiting.match(s.text);
        if (!m.hasMatch())
            continue;
        figures << m.captured(2).toInt();
        // The entry gives way to the wait, never the wait to the border.
        QVERIFY2(s.right < border, qPrintable(s.text));
        if (entry.size() < 40)
            QCOMPARE(m.captured(1), QString::fromLatin1(entry));
        else
            QVERIFY2(m.captured(1).startsWith(QStringLiteral("flaky.example/WW")) &&
                         m.captured(1).endsWith(u'…'),
                     qPrintable(s.text));
    }
    // The third wait from its start; a figure may be skipped when the
    // machine is busy, never shown out of turn.
    const qsizetype third = figures.indexOf(4);
    QVERIFY2(third > 0, qPrintable(QString::number(figures.size())));
    for (qsizetype i = third + 1; i < figures.size(); ++i)
        QVERIFY(figures[i] < figures[i - 1] && figures[i] >= 1);
    QVERIFY(figures.size() - third >= 3);
    // The retry's tick showed the entry alone, as before any wait.
    QCOMPARE(said.last().text, QString::fromLatin1(entry));
    QCOMPARE(controlsOf(form).Label6->text(), QString::fromLatin1(entry));
    QCOMPARE(label->text(QAccessible::Name), QString::fromLatin1(entry));
    QCOMPARE(form.autoRun().AutoPos(), 1);
}

void TestAutoRunWindow::captchaWaitShown_data()
{
    retryWaitShown_data();
}

// A captcha stops the run on its entry: Label6 says so, for a screen reader
// too, the words in sight before the frame's border however long the entry;
// the view opens the captcha and the box tells what to do.
void TestAutoRunWindow::captchaWaitShown()
{
    QFETCH(QByteArray, entry);

    const QByteArray captcha = "http://yandex.ru/showcaptcha?retpath=somewhere";
    ScriptedServer server([&captcha](const ScriptedServer::Request &) {
        return Script().send("HTTP/1.1 302 Found\r\nLocation: " + captcha +
                             "\r\nContent-Length: 0\r\n\r\n");
    });
    ScriptedPrompts prompts;
    auto *browser = new FakeBrowser;
    TForm1 form(&prompts, [browser](QWidget *parent) {
        browser->setParent(parent);
        return browser;
    });
    form.links().append(entry);
    controlsOf(form).CheckBox1->setChecked(true);
    controlsOf(form).LabeledEdit2->setText(QStringLiteral("127.0.0.1"));
    controlsOf(form).LabeledEdit3->setText(QString::number(server.port()));
    controlsOf(form).LabeledEdit1->setText(QStringLiteral("10"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    controlsOf(form).Button7->click();
    QTRY_COMPARE_WITH_TIMEOUT(prompts.infos.size(), 1, 20000);
    QVERIFY(prompts.infos.first().contains(QStringLiteral("капч")));
    QVERIFY(prompts.infos.first().contains(QStringLiteral("Продолжить")));
    QCOMPARE(prompts.errors, QStringList());
    QCOMPARE(browser->visited, QList<QByteArray>{captcha});
    QVERIFY(!form.links().isBad(0));

    QLabel *label = controlsOf(form).Label6;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^(.*[^ ]) — нужна капча$")).match(label->text());
    QVERIFY2(m.hasMatch(), qPrintable(label->text()));
    if (entry.size() < 40)
        QCOMPARE(m.captured(1), QString::fromLatin1(entry));
    else
        QVERIFY2(m.captured(1).endsWith(u'…'), qPrintable(label->text()));
    QVERIFY(label->geometry().right() < controlsOf(form).Bevel2->geometry().right() - 1);
    QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), label->text());
}

void TestAutoRunWindow::newListMidRun_data()
{
    QTest::addColumn<QString>("during"); // where the run stands
    QTest::addColumn<QString>("action"); // "clear", or the count of the new list's lines
    QTest::addColumn<bool>("yes");       // the answer to the question

    QTest::newRow("longer list while running") << "running"
                                               << "40" << true;
    QTest::newRow("shorter list while running") << "running"
                                                << "1" << true;
    QTest::newRow("clear while running") << "running"
                                         << "clear" << true;
    QTest::newRow("shorter list during a back-off") << "backing off"
                                                    << "1" << true;
    QTest::newRow("clear during a captcha wait") << "captcha"
                                                 << "clear" << true;
    QTest::newRow("longer list while paused") << "paused"
                                              << "40" << true;
    QTest::newRow("\"Нет\" to a longer list") << "running"
                                              << "40" << false;
    QTest::newRow("\"Нет\" to clear during a back-off") << "backing off"
                                                        << "clear" << false;
}

// A Load or a Clear during a run asks first; "Да" ends the run: no
// completion box, no index error, the bar and Label6 at the start, and
// "Старт автомата" runs the new list from its first entry. "Нет" keeps the
// list, its ticks and the run.
void TestAutoRunWindow::newListMidRun()
{
    QFETCH(QString, during);
    QFETCH(QString, action);
    QFETCH(bool, yes);

    QList<QByteArray> entries{"unknown.example"};
    for (int i = 0; i < 300; ++i)
        entries << "known.example";
    Fixture f(entries);
    f.prompts.waitInErrorBoxes = false;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("new.txt"));
    QList<QByteArray> newList;
    if (action != "clear") {
        for (int i = 0; i < action.toInt(); ++i)
            newList << "new" + QByteArray::number(i) + ".example";
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(newList.join("\r\n") + "\r\n");
    }

    controlsOf(f.form).Button7->click();
    QTRY_VERIFY(f.form->autoRun().AutoPos() >= 2);
    if (during == "backing off") {
        *f.service.mode = SearchService::Down;
        QTRY_COMPARE(f.form->autoRun().state(), AutoRun::State::BackingOff);
    } else if (during == "captcha") {
        *f.service.mode = SearchService::Captcha;
        QTRY_VERIFY(f.form->autoRun().waitingOnCaptcha());
    } else if (during == "paused") {
        controlsOf(f.form).Button8->click();
    }
    const qint32 at = f.form->autoRun().AutoPos();
    const QList<bool> marks = f.marks();
    const int unexported = f.form->links().unexportedMarks();
    QCOMPARE(unexported, 1);

    // The run holds through the question and the file dialog.
    qsizetype requestsWhileAsked = 0;
    int openPrompts = 0;
    f.prompts.whileAsking = [&] {
        ++openPrompts;
        const qsizetype before = f.server.requests().size();
        QTest::qWait(300);
        requestsWhileAsked += f.server.requests().size() - before;
    };
    f.prompts.discardAnswers.enqueue(yes);
    if (action == "clear") {
        controlsOf(f.form).Button4->click();
    } else {
        f.prompts.openAnswers.enqueue(file);
        controlsOf(f.form).BitBtn1->click();
    }
    // Asked before the file dialog, the run held meanwhile.
    QCOMPARE(f.prompts.discardQuestions.size(), 1);
    QCOMPARE(f.prompts.discardQuestions.first(),
             (ScriptedPrompts::DiscardQuestion{unexported, true}));
    QCOMPARE(f.prompts.openCalls.size(), yes && action != "clear" ? 1 : 0);
    f.prompts.whileAsking = nullptr;
    QCOMPARE(openPrompts, yes && action != "clear" ? 2 : 1);
    QCOMPARE(requestsWhileAsked, 0);

    if (!yes) {
        QCOMPARE(f.marks(), marks);
        QVERIFY(f.form->autoRun().inProgress());
        *f.service.mode = SearchService::Up;
        QTRY_VERIFY_WITH_TIMEOUT(f.form->autoRun().AutoPos() > at, 20000);
        return;
    }
    QCOMPARE(f.form->links().count(), qsizetype(newList.size()));
    QCOMPARE(f.form->autoRun().state(), AutoRun::State::Idle);
    QVERIFY(!controlsOf(f.form).Timer1->enabled());
    QCOMPARE(f.form->autoRun().AutoPos(), 0);
    QCOMPARE(controlsOf(f.form).ProgressBar1->value(), 0);
    QCOMPARE(controlsOf(f.form).Label6->text(), QString());
    const qsizetype asked = f.server.requests().size();
    QTest::qWait(300);
    QCOMPARE(f.server.requests().size(), asked);
    QVERIFY(f.prompts.infos.filter(QStringLiteral("Автопроверка")).isEmpty());
    QVERIFY(f.prompts.errors.filter(QStringLiteral("List index")).isEmpty());

    *f.service.mode = SearchService::Up;
    controlsOf(f.form).Button7->click();
    if (newList.isEmpty()) {
        QVERIFY(!controlsOf(f.form).Timer1->enabled());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(f.prompts.infos.filter(QStringLiteral("Автопроверка")).size(), 1,
                              30000);
    QCOMPARE(f.askedEntries().mid(asked), newList);
}

QTEST_MAIN(TestAutoRunWindow)
#include "tst_auto_run_window.moc"
