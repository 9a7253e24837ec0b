// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "check/auto_run.h"
#include "check/captcha.h"
#include "check/query_url.h"
#include "http/cookie_jar.h"
#include "http/http_client.h"
#include "http/http_errors.h"
#include "http/page_fetcher.h"
#include "http/proxy_params.h"
#include "linklist/link_list.h"
#include "runtime/errors.h"
#include "runtime/int_field.h"
#include "runtime/interval_timer.h"
#include "runtime/random.h"
#include "support/results_pages.h"
#include "support/scripted_server.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QQueue>
#include <QtTest>
#include <atomic>
#include <functional>
#include <memory>

using namespace pelmik;

Q_DECLARE_METATYPE(AutoRun::State)
Q_DECLARE_METATYPE(AutoRun::Event)

namespace
{

const QByteArray KnownPage = "<html><b class=\"hghltd\">example.com</b></html>";
// The service's "nothing found".
const QByteArray UnknownPage = "<html><head><title>example.com — Яндекс: ничего не найдено</title>"
                               "</head><body><div class=\"EmptySearchResults\">Ничего не нашли"
                               "</div></body></html>";

// Answers fetches from a queue; an empty queue answers with a page that
// holds the marker. A failure is given as its message, or as what the fetch
// throws.
class FakeFetcher : public PageFetcher
{
public:
    struct Answer {
        QByteArray page;
        QString failure;
        std::exception_ptr thrown = {};
    };
    QQueue<Answer> answers;
    QList<QByteArray> urls;
    // The proxy each fetch was given, as "server:port".
    QList<QByteArray> proxies;

    // Runs at the fetch's start, as the user's clicks run in a fetch that
    // lets events through.
    std::function<void()> duringFetch;
    int cancels = 0;
    void cancel() override { ++cancels; }

    QByteArray fetch(const QByteArray &url, const ProxyParams &proxy) override
    {
        if (duringFetch)
            std::exchange(duringFetch, nullptr)();
        urls << url;
        proxies << proxy.ProxyServer + ':' + QByteArray::number(proxy.ProxyPort);
        const Answer answer = answers.isEmpty() ? Answer{KnownPage, {}} : answers.dequeue();
        if (answer.thrown)
            std::rethrow_exception(answer.thrown);
        if (!answer.failure.isEmpty())
            throw Exception(answer.failure);
        return answer.page;
    }
};

class ScriptedView : public AutoRunView
{
public:
    QString base = QStringLiteral("5000");
    QString extra = QStringLiteral("4000");
    // The proxy fields and the "HTTPS" box, which the window hands to Start.
    ProxyFields proxy;
    bool https = false;
    int maximum = 100;
    int position = 0;
    QByteArray page;
    QList<QByteArray> shown;
    // What Label6 said, in order: an entry, or an entry and the seconds left
    // of a back-off wait.
    QStringList label;
    QStringList errors;

    struct Completion {
        QString text;
        int position, maximum;
        bool timerEnabled;
    };
    QList<Completion> completions;
    IntervalTimer *timer = nullptr;
    // Runs while the completion box is "open".
    std::function<void()> duringCompletion;

    QString baseDelayText() const override { return base; }
    QString extraDelayText() const override { return extra; }
    void showEntry(const QByteArray &entry) override
    {
        shown << entry;
        label << QString::fromLatin1(entry);
    }
    void showRetryWait(const QByteArray &entry, int secondsLeft) override
    {
        label << QString::fromLatin1(entry) + QStringLiteral(" %1").arg(secondsLeft);
    }
    void setProgressMaximum(int value) override { maximum = value; }
    void setProgressPosition(int value) override { position = value; }
    void storePage(const QByteArray &value) override { page = value; }
    QByteArrayView storedPage() const override { return page; }
    void showCompletion(const QString &text) override
    {
        completions << Completion{text, position, maximum, timer->enabled()};
        if (duringCompletion)
            duringCompletion();
    }
    void showError(const QString &message) override { errors << message; }
    QList<QByteArray> openedCaptchas;
    QStringList notices;
    void showCaptchaWait(const QByteArray &entry) override
    {
        label << QString::fromLatin1(entry) + QStringLiteral(" — нужна капча");
    }
    void showPaused(const QByteArray &entry) override
    {
        label << QString::fromLatin1(entry) + QStringLiteral(" — пауза");
    }
    // What the view says when it refuses the captcha's address; empty: it
    // takes it.
    QString captchaRefusal;
    void openCaptcha(const QByteArray &address, const ProxyParams &) override
    {
        if (!captchaRefusal.isEmpty())
            throw Exception(captchaRefusal);
        openedCaptchas << address;
    }
    void showCaptchaNotice(const QString &text) override { notices << text; }
    // Stands in for the input the window held back during the fetch.
    std::function<void()> waitingInput;
    void deliverWaitingInput() override
    {
        if (waitingInput)
            std::exchange(waitingInput, nullptr)();
    }
};

struct Fixture {
    LinkList links;
    FakeFetcher fetcher;
    IntervalTimer timer;
    ScriptedView view;
    RandomGenerator random;
    AutoRun run{links, fetcher, timer, view, random};

    explicit Fixture(int entries = 3)
    {
        for (int i = 0; i < entries; ++i)
            links.append("site" + QByteArray::number(i) + ".example");
        timer.setInterval(5000);
        view.timer = &timer;
    }

    // "Старт автомата" as the window clicks it.
    void start() { run.start(view.proxy, view.https); }

    QList<bool> marks() const
    {
        QList<bool> out;
        for (int i = 0; i < links.count(); ++i)
            out << links.isBad(i);
        return out;
    }
};

// The error box of a failed tick opens only once the tick has returned.
void expectQueuedError(Fixture &f, const QString &message)
{
    QVERIFY2(f.view.errors.isEmpty(), "the error box opened inside the tick");
    QTRY_COMPARE(f.view.errors.size(), 1);
    QCOMPARE(f.view.errors.first(), message);
    f.view.errors.clear();
}

} // namespace

class TestAutoRun : public QObject
{
    Q_OBJECT
private slots:
    void pacing_data();
    void pacing();
    void start_data();
    void start();
    void tickFailure_data();
    void tickFailure();
    void pastTheEnd_data();
    void pastTheEnd();
    void marker_data();
    void marker();
    void completion();
    void pauseAndContinue();
    void restartKeepsMarks();
    void zeroIntervalStartsNoCountdown();
    void countdown_data();
    void countdown();
    void fullIntervalAfterAFailedFetch();
    void proxyOfStartReachesEveryFetch();
    void httpsOfStartReachesEveryFetch();
    void retryDelay_data();
    void retryDelay();
    void backoffWithTheRealClient();
    void inputWaitingAfterTheLastFetch_data();
    void inputWaitingAfterTheLastFetch();
    void retryCountdown_data();
    void retryCountdown();
    void startDuringAWait_data();
    void startDuringAWait();
    void pressWaitingAfterTheFetch_data();
    void pressWaitingAfterTheFetch();
    void gapsKeepTheDelays_data();
    void gapsKeepTheDelays();
    void captchaStop_data();
    void captchaStop();
    void startAfterACaptchaStartsAfresh();
    void inputWaitingBeforeACaptcha_data();
    void inputWaitingBeforeACaptcha();
    void captchaCookies_data();
    void captchaCookies();
    void pressDuringACancellableFetch_data();
    void pressDuringACancellableFetch();
    void captchaWithTheRealClient_data();
    void captchaWithTheRealClient();
    void listReplacedMidRun_data();
    void listReplacedMidRun();
    void stateTable_data();
    void stateTable();
    void captchaRefusedByTheView();
    void refusals_data();
    void refusals();
    void verdictsWithTheRealClient();
};

void TestAutoRun::pacing_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("bound");
    QTest::addColumn<QList<quint32>>("intervals");

    // The generator's first five draws below 4000 are 0, 125, 3444, 810, 1091.
    QTest::newRow("default delays") << "5000"
                                    << "4000" << QList<quint32>{5001, 5126, 8445, 5811, 6092};
    QTest::newRow("no delay at all") << "0"
                                     << "0" << QList<quint32>{1, 1, 1};
    QTest::newRow("bound of one draws 0") << "10"
                                          << "1" << QList<quint32>{11, 11};
    QTest::newRow("hexadecimal and blanks") << "  $10"
                                            << "x0" << QList<quint32>{17};
    // The sum passes 2^31 and must neither wrap nor go negative.
    QTest::newRow("largest values") << "2147483647"
                                    << "2147483647" << QList<quint32>{2147483648u, 2214871554u};
}

void TestAutoRun::pacing()
{
    QFETCH(QString, base);
    QFETCH(QString, bound);
    QFETCH(QList<quint32>, intervals);

    Fixture f(int(intervals.size()));
    f.view.base = base;
    f.view.extra = bound;
    f.start();
    // The first tick comes one base delay after Start, without extra delay.
    QVERIFY(f.timer.enabled());
    QCOMPARE(f.timer.interval(), quint32(StrToInt(base)));
    for (int i = 0; i < intervals.size(); ++i) {
        f.run.tick();
        QCOMPARE(f.timer.interval(), intervals[i]);
        QCOMPARE(f.run.AutoPos(), i + 1);
        QCOMPARE(f.view.position, i + 1);
    }
    QCOMPARE(f.view.completions.size(), 1);
    QCoreApplication::processEvents();
    QVERIFY(f.view.errors.isEmpty());
}

void TestAutoRun::start_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("proxyApplied");
    QTest::addColumn<bool>("restarted"); // progress maximum and AutoPos set
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<quint32>("interval");
    QTest::addColumn<QString>("extra"); // "Случайная добавка до"

    QTest::newRow("runs") << 3 << "250"
                          << "3128" << QString() << true << true << true << 250u << "4000";
    QTest::newRow("empty list does nothing")
        << 0 << "250"
        << "3128" << QString() << false << false << false << 5000u << "4000";
    QTest::newRow("base delay not an integer")
        << 3 << "250 ms"
        << "3128"
        << "'250 ms' is not a valid integer value" << true << true << false << 5000u << "4000";
    QTest::newRow("negative base delay") << 3 << "-250"
                                         << "3128"
                                         << "Задержка обращения не может быть отрицательной: -250"
                                         << true << true << false << 5000u << "4000";
    QTest::newRow("negative hexadecimal base delay")
        << 3 << "$FFFFFFFF"
        << "3128"
        << "Задержка обращения не может быть отрицательной: $FFFFFFFF" << true << true << false
        << 5000u << "4000";
    // The port fails after the proxy address has been taken, before the
    // progress and the position are touched.
    QTest::newRow("port not an integer")
        << 3 << "250"
        << "31 28"
        << "'31 28' is not a valid integer value" << true << false << false << 5000u << "4000";
    // A port no connection can use stops Start as a text that is no number
    // does, so the run does not fail at every tick instead.
    QTest::newRow("port above 65535")
        << 3 << "250"
        << "70000"
        << "Invalid proxy port: 70000" << true << false << false << 5000u << "4000";
    QTest::newRow("negative port")
        << 3 << "250"
        << "-1"
        << "Invalid proxy port: -1" << true << false << false << 5000u << "4000";
    QTest::newRow("highest port") << 3 << "250"
                                  << "65535" << QString() << true << true << true << 250u << "4000";
    // A bound that cannot be read is refused as a bad base delay is, before
    // any request: else every tick would fail once its request had gone out.
    QTest::newRow("extra delay not an integer")
        << 3 << "250"
        << "3128"
        << "'x' is not a valid integer value" << true << true << false << 5000u << "x";
    QTest::newRow("negative extra delay") << 3 << "250"
                                          << "3128"
                                          << "Случайная добавка не может быть отрицательной: -1"
                                          << true << true << false << 5000u << "-1";
    // Running with interval 0 gives no ticks, yet the run counts as started.
    QTest::newRow("zero base delay") << 3 << "0"
                                     << "3128" << QString() << true << true << true << 0u << "4000";
}

void TestAutoRun::start()
{
    QFETCH(int, entries);
    QFETCH(QString, base);
    QFETCH(QString, port);
    QFETCH(QString, error);
    QFETCH(bool, proxyApplied);
    QFETCH(bool, restarted);
    QFETCH(bool, enabled);
    QFETCH(quint32, interval);
    QFETCH(QString, extra);

    Fixture f(entries);
    if (entries > 0) {
        // A run that has gone one entry in and was paused.
        f.start();
        f.run.tick();
        f.run.pause();
        f.timer.setInterval(5000);
        f.view.maximum = 100;
        QCOMPARE(f.run.AutoPos(), 1);
    }
    f.view.base = base;
    f.view.extra = extra;
    f.view.proxy.useProxy = true;
    f.view.proxy.address = QStringLiteral("127.0.0.1");
    f.view.proxy.port = port;
    const int positionBefore = f.view.position;

    QString thrown;
    try {
        f.start();
    } catch (const Exception &e) {
        thrown = e.message();
    }
    QCOMPARE(thrown, error);
    QCOMPARE(f.run.proxy().ProxyServer, proxyApplied ? QByteArray("127.0.0.1") : QByteArray());
    QCOMPARE(f.view.maximum, restarted ? entries : 100);
    QCOMPARE(f.run.AutoPos(), restarted || entries == 0 ? 0 : 1);
    QCOMPARE(f.timer.enabled(), enabled);
    QCOMPARE(f.timer.interval(), interval);
    QCOMPARE(f.timer.isTicking(), enabled && interval > 0);
    // The bar goes on showing the previous run until the first tick.
    QCOMPARE(f.view.position, positionBefore);
}

void TestAutoRun::tickFailure_data()
{
    QTest::addColumn<QString>("failure"); // of the fetch; empty: the page comes
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("bound");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("judged"); // the entry is marked (its page lacks the marker)

    const QString refused = QStringLiteral("Socket Error # 10061\r\nConnection refused.");
    QTest::newRow("connection refused") << refused << QByteArray() << "5000"
                                        << "4000" << refused << false;
    QTest::newRow("error status") << "HTTP/1.1 404 Not Found" << QByteArray() << "5000"
                                  << "4000"
                                  << "HTTP/1.1 404 Not Found" << false;
    QTest::newRow("base delay not an integer") << QString() << UnknownPage << "5000ms"
                                               << "4000"
                                               << "'5000ms' is not a valid integer value" << true;
    QTest::newRow("bound empty") << QString() << UnknownPage << "5000"
                                 << ""
                                 << "'' is not a valid integer value" << true;
    QTest::newRow("negative base delay")
        << QString() << UnknownPage << "-5000"
        << "4000"
        << "Задержка обращения не может быть отрицательной: -5000" << true;
    QTest::newRow("negative bound") << QString() << UnknownPage << "5000"
                                    << "-1"
                                    << "Случайная добавка не может быть отрицательной: -1" << true;
    QTest::newRow("bound as negative hexadecimal")
        << QString() << UnknownPage << "5000"
        << "$80000000"
        << "Случайная добавка не может быть отрицательной: $80000000" << true;
}

void TestAutoRun::tickFailure()
{
    QFETCH(QString, failure);
    QFETCH(QByteArray, page);
    QFETCH(QString, base);
    QFETCH(QString, bound);
    QFETCH(QString, error);
    QFETCH(bool, judged);

    Fixture f;
    f.start();
    f.run.tick();
    const quint32 interval = f.timer.interval();
    const quint32 state = f.random.state();
    const QByteArray stored = f.view.page;

    f.fetcher.answers.enqueue({page, failure});
    f.view.base = base;
    f.view.extra = bound;
    f.run.tick();
    expectQueuedError(f, error);
    QCOMPARE(f.marks(), (QList<bool>{false, judged, false}));
    QCOMPARE(f.view.page, judged ? page : stored);
    // Nothing moved: the same entry is tried again at the next tick, which
    // keeps coming at the last interval.
    QCOMPARE(f.run.AutoPos(), 1);
    QCOMPARE(f.view.position, 1);
    QCOMPARE(f.timer.interval(), interval);
    QCOMPARE(f.random.state(), state);
    QVERIFY(f.timer.enabled());
    // Every one backs off, a delay field that cannot be read too: never a
    // request every base delay, and no more boxes than any failure opens.
    QCOMPARE(f.run.failedFetchesInARow(), 1);
    QCOMPARE(f.run.state(), AutoRun::State::BackingOff);

    f.view.base = QStringLiteral("5000");
    f.view.extra = QStringLiteral("4000");
    f.run.tick();
    QCoreApplication::processEvents();
    QVERIFY(f.view.errors.isEmpty());
    QCOMPARE(f.fetcher.urls,
             (QList<QByteArray>{MakeQueryUrl("site0.example"), MakeQueryUrl("site1.example"),
                                MakeQueryUrl("site1.example")}));
    QCOMPARE(f.marks(), (QList<bool>{false, judged, false}));
    QCOMPARE(f.run.AutoPos(), 2);
    QCOMPARE(f.view.position, 2);
}

void TestAutoRun::pastTheEnd_data()
{
    // With no run going on, a new list keeps the position, as loading always did.
    QTest::addColumn<bool>("shortened"); // the list reloaded shorter after the end
    QTest::addColumn<int>("autoPos");
    QTest::newRow("continue after the end") << false << 3;
    QTest::newRow("list reloaded shorter after the end") << true << 3;
}

void TestAutoRun::pastTheEnd()
{
    QFETCH(bool, shortened);
    QFETCH(int, autoPos);

    Fixture f;
    f.fetcher.answers.enqueue({UnknownPage, {}});
    f.start();
    for (int i = 0; i < autoPos; ++i)
        f.run.tick();
    QVERIFY(!f.timer.enabled());
    QCOMPARE(f.run.state(), AutoRun::State::Idle);
    if (shortened) {
        f.links.clear();
        f.links.append("other.example");
    }
    f.run.proceed();
    QVERIFY(f.timer.enabled());
    const QList<bool> marks = f.marks();
    const qsizetype fetched = f.fetcher.urls.size();
    const qsizetype shown = f.view.shown.size();

    f.run.tick();
    // Reported once: the timer is stopped, so no box follows every few
    // seconds for ever.
    QVERIFY(!f.timer.enabled());
    expectQueuedError(f, QStringLiteral("List index out of bounds (%1)").arg(autoPos));
    QCOMPARE(f.run.AutoPos(), autoPos);
    QCOMPARE(f.fetcher.urls.size(), fetched);
    QCOMPARE(f.view.shown.size(), shown);
    QCOMPARE(f.marks(), marks);
}

void TestAutoRun::marker_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<bool>("markedBefore");
    QTest::addColumn<bool>("marked");

    const QByteArray longPage(1 << 20, 'a');
    QTest::newRow("marker found") << KnownPage << false << false;
    QTest::newRow("marker missing") << UnknownPage << false << true;
    // Neither the marker nor an answer of the service's: no verdict.
    QTest::newRow("empty page") << QByteArray() << false << false;
    QTest::newRow("marker in capitals") << QByteArray("<b class=\"HGHLTD\">") << false << false;
    QTest::newRow("marker cut short") << QByteArray("hghlt") << false << false;
    QTest::newRow("marker inside a word") << QByteArray("xhghltdx") << false << false;
    QTest::newRow("marker at the very start") << QByteArray("hghltd") << false << false;
    QTest::newRow("marker after a zero byte") << QByteArray("a\0b hghltd", 10) << false << false;
    QTest::newRow("marker at the end of a long page") << longPage + "hghltd" << false << false;
    QTest::newRow("marker past the first 64K")
        << QByteArray(70000, ' ') + "hghltd" << false << false;
    QTest::newRow("hand mark stays") << KnownPage << true << true;
}

void TestAutoRun::marker()
{
    QFETCH(QByteArray, page);
    QFETCH(bool, markedBefore);
    QFETCH(bool, marked);

    Fixture f(2);
    if (markedBefore)
        f.links.setMark(0, true);
    f.fetcher.answers.enqueue({page, {}});
    f.start();
    f.run.tick();
    QCOMPARE(f.links.isBad(0), marked);
    QVERIFY(!f.links.isBad(1));
    QCOMPARE(f.view.page, page);
}

void TestAutoRun::completion()
{
    Fixture f;
    f.view.duringCompletion = [&f] {
        // A Continue handled while the box is open must not outlive it.
        f.timer.setEnabled(true);
    };
    f.start();
    f.run.tick();
    f.run.tick();
    QVERIFY(f.view.completions.isEmpty());
    f.run.tick();
    QCOMPARE(f.view.completions.size(), 1);
    const ScriptedView::Completion seen = f.view.completions.first();
    QCOMPARE(seen.text, QStringLiteral("Автопроверка завершена!"));
    QCOMPARE(seen.position, 2);
    QCOMPARE(seen.maximum, 3);
    QVERIFY(!seen.timerEnabled);
    // Once the box is closed the bar reaches its end and the interval is set
    // for a run that no longer ticks.
    QVERIFY(!f.timer.enabled());
    QCOMPARE(f.view.position, 3);
    QCOMPARE(f.run.AutoPos(), 3);
    QCOMPARE(f.timer.interval(), 8445u);
    QCOMPARE(f.view.shown, (QList<QByteArray>{"site0.example", "site1.example", "site2.example"}));
}

void TestAutoRun::pauseAndContinue()
{
    Fixture f;
    f.start();
    f.run.tick();
    const quint32 interval = f.timer.interval();
    f.run.pause();
    QVERIFY(!f.timer.enabled());
    QCOMPARE(f.run.AutoPos(), 1);
    QCOMPARE(f.view.position, 1);

    f.run.proceed();
    QVERIFY(f.timer.enabled());
    QCOMPARE(f.timer.interval(), interval);
    f.run.tick();
    QCOMPARE(f.view.shown.last(), QByteArray("site1.example"));
    QCOMPARE(f.run.AutoPos(), 2);

    // Continue on an empty list does nothing.
    f.run.pause();
    f.links.clear();
    f.run.proceed();
    QVERIFY(!f.timer.enabled());
}

void TestAutoRun::restartKeepsMarks()
{
    Fixture f;
    f.fetcher.answers.enqueue({UnknownPage, {}});
    f.fetcher.answers.enqueue({KnownPage, {}});
    f.links.setMark(2, true);
    f.start();
    f.run.tick();
    f.run.tick();
    f.start();
    QCOMPARE(f.run.AutoPos(), 0);
    QCOMPARE(f.view.position, 2);
    // Every page holds the marker now; the marks of the first run stay.
    for (int i = 0; i < 3; ++i)
        f.run.tick();
    QCOMPARE(f.marks(), (QList<bool>{true, false, true}));
    QCOMPARE(f.view.shown.mid(2),
             (QList<QByteArray>{"site0.example", "site1.example", "site2.example"}));
}

// A timer at 0 would fire continuously; the run's timer must give no ticks
// until Start is pressed again with another delay.
void TestAutoRun::zeroIntervalStartsNoCountdown()
{
    Fixture f;
    QObject::connect(&f.timer, &IntervalTimer::timeout, &f.run, &AutoRun::tick);
    f.view.base = QStringLiteral("0");
    f.start();
    QVERIFY(f.timer.enabled());
    QVERIFY(!f.timer.isTicking());
    QCoreApplication::processEvents();
    QVERIFY(f.fetcher.urls.isEmpty());

    f.view.base = QStringLiteral("1");
    f.view.extra = QStringLiteral("0");
    f.start();
    QTRY_COMPARE(f.run.AutoPos(), 3);
    QCOMPARE(f.fetcher.urls.size(), 3);
}

void TestAutoRun::countdown_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("action");
    QTest::addColumn<quint32>("value"); // for "setInterval" and "holdOff"
    QTest::addColumn<int>("fresh");     // the new countdown's length; 0: the old one goes on

    QTest::newRow("same interval keeps the countdown") << true << "setInterval" << 5000u << 0;
    QTest::newRow("different interval restarts it") << true << "setInterval" << 6000u << 6000;
    QTest::newRow("restart begins a whole interval anew") << true << "restart" << 0u << 5000;
    QTest::newRow("restart of a stopped timer starts nothing") << false << "restart" << 0u << 0;
    QTest::newRow("hold-off longer than the interval") << true << "holdOff" << 8000u << 8000;
    QTest::newRow("hold-off shorter: the interval") << true << "holdOff" << 2000u << 5000;
    QTest::newRow("hold-off of a stopped timer starts nothing") << false << "holdOff" << 8000u << 0;
}

// Measured on the timer itself: how much of its countdown is left after part
// of it has run.
void TestAutoRun::countdown()
{
    QFETCH(bool, enabled);
    QFETCH(QString, action);
    QFETCH(quint32, value);
    QFETCH(int, fresh);

    IntervalTimer timer;
    timer.setInterval(5000);
    timer.setEnabled(enabled);
    QTest::qWait(1000);
    if (action == "restart")
        timer.restart();
    else if (action == "holdOff")
        timer.holdOff(value);
    else
        timer.setInterval(value);
    QCOMPARE(timer.isTicking(), enabled);
    if (!enabled)
        return;
    const int left = timer.remainingTime();
    // A second (or more, on a busy machine) of the first countdown has gone.
    if (fresh)
        QVERIFY2(left > fresh - 50 && left <= fresh, qPrintable(QString::number(left)));
    else
        QVERIFY2(left <= 5000 - 1000, qPrintable(QString::number(left)));
    // A hold-off changes when the next tick comes, not the interval.
    QCOMPARE(timer.interval(), action == "setInterval" ? value : 5000u);
}

namespace
{

// The real client, with the moments each fetch began and ended.
class TimedFetcher : public PageFetcher
{
public:
    HttpClient client;
    QElapsedTimer clock;
    QList<qint64> starts, ends;

    TimedFetcher() { clock.start(); }
    QByteArray fetch(const QByteArray &url, const ProxyParams &proxy) override
    {
        starts << clock.elapsed();
        const auto ended = qScopeGuard([this] { ends << clock.elapsed(); });
        return client.fetch(url, proxy);
    }
};

// A run over the entries with the real client and timer, through a loopback
// service as its proxy, a tick on each beat of the timer: a base delay of
// 10 ms and no extra.
struct RealClientRun {
    RealClientRun(quint16 port, const QList<QByteArray> &entries)
    {
        for (const QByteArray &entry : entries)
            links.append(entry);
        view.timer = &timer;
        view.base = QStringLiteral("10");
        view.extra = QStringLiteral("0");
        view.proxy = {true, "127.0.0.1", QString::number(port), false, {}, {}};
        QObject::connect(&timer, &IntervalTimer::timeout, &run, &AutoRun::tick);
    }
    void start() { run.start(view.proxy, view.https); }

    TimedFetcher fetcher;
    LinkList links;
    IntervalTimer timer;
    ScriptedView view;
    RandomGenerator random;
    AutoRun run{links, fetcher, timer, view, random};
};

} // namespace

// A proxy that never answers: each fetch blocks until its deadline, longer
// than the interval, so the timer came due during it. The retry must still
// wait one whole interval after the failed tick ended.
void TestAutoRun::fullIntervalAfterAFailedFetch()
{
    ScriptedServer proxy([](const ScriptedServer::Request &) { return Script().hold(); });
    TimedFetcher fetcher;
    fetcher.client.setFetchDeadline(400);
    LinkList links;
    links.append("example.com");
    IntervalTimer timer;
    ScriptedView view;
    view.base = QStringLiteral("200");
    view.extra = QStringLiteral("0");
    view.proxy = {true, "127.0.0.1", QString::number(proxy.port()), false, {}, {}};
    RandomGenerator random;
    AutoRun run(links, fetcher, timer, view, random);
    QObject::connect(&timer, &IntervalTimer::timeout, &run, &AutoRun::tick);

    run.start(view.proxy, view.https);
    QTRY_VERIFY_WITH_TIMEOUT(fetcher.ends.size() >= 3, 20000);
    run.pause();
    QTRY_COMPARE(view.errors.size(), fetcher.ends.size());
    for (const QString &error : view.errors)
        QCOMPARE(error, QStringLiteral("Socket Error # 10060\r\nConnection timed out."));
    QCOMPARE(run.AutoPos(), 0);
    for (qsizetype i = 0; i + 1 < fetcher.starts.size(); ++i) {
        const qint64 gap = fetcher.starts[i + 1] - fetcher.ends[i];
        // A coarse timer may fire up to 5 % early.
        QVERIFY2(gap >= 190, qPrintable(QStringLiteral("retry %1 ms after the failure").arg(gap)));
    }
}

// The run holds the proxy it applied at Start and hands it to every fetch; a
// later Start with the box cleared keeps it, and one that fails on the port
// has already taken the new address.
void TestAutoRun::proxyOfStartReachesEveryFetch()
{
    Fixture f(1);
    f.view.proxy = {true, "a.fake", "81", false, {}, {}};
    f.start();
    f.run.tick();
    f.view.proxy = {false, "b.fake", "82", false, {}, {}};
    f.start();
    f.run.tick();
    f.view.proxy = {true, "c.fake", "70000", false, {}, {}};
    QVERIFY_THROWS_EXCEPTION(Exception, f.start());
    QCOMPARE(f.fetcher.proxies, (QList<QByteArray>{"a.fake:81", "a.fake:81"}));
    QCOMPARE(f.run.proxy().ProxyServer, QByteArray("c.fake"));
    QCOMPARE(f.run.proxy().ProxyPort, 81);
}

// "HTTPS" is read at Start, as the proxy fields are: the run asks over the
// scheme its Start saw, whatever the box says meanwhile.
void TestAutoRun::httpsOfStartReachesEveryFetch()
{
    Fixture f(3);
    f.view.https = true;
    f.start();
    f.run.tick();
    f.view.https = false;
    f.run.tick();
    f.start();
    f.run.tick();
    QCOMPARE(f.fetcher.urls.size(), 3);
    QCOMPARE(f.fetcher.urls[0], MakeQueryUrl(f.links.text(0), QueryScheme::Https));
    QCOMPARE(f.fetcher.urls[1], MakeQueryUrl(f.links.text(1), QueryScheme::Https));
    QCOMPARE(f.fetcher.urls[2], MakeQueryUrl(f.links.text(0)));
}

void TestAutoRun::retryDelay_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<quint32>("interval");
    QTest::addColumn<quint32>("delay");

    QTest::newRow("no failure: the interval") << 0 << 1u << 1u;
    QTest::newRow("first failure: a second") << 1 << 1u << 1000u;
    QTest::newRow("second: two") << 2 << 101u << 2000u;
    QTest::newRow("third: four") << 3 << 101u << 4000u;
    QTest::newRow("sixth: thirty-two") << 6 << 5001u << 32000u;
    QTest::newRow("seventh: the bound of 64") << 7 << 5001u << 64000u;
    QTest::newRow("many more: still 64") << 1000 << 5001u << 64000u;
    QTest::newRow("a longer interval wins") << 3 << 9000u << 9000u;
    QTest::newRow("an interval above the bound wins") << 50 << 100000u << 100000u;
    QTest::newRow("the largest interval") << 50 << 4294967295u << 4294967295u;
}

void TestAutoRun::retryDelay()
{
    QFETCH(int, failures);
    QFETCH(quint32, interval);
    QFETCH(quint32, delay);
    QCOMPARE(AutoRun::retryDelay(failures, interval), delay);
}

// The real client and timer against a service that fails six times and then
// answers: each retry waits twice as long as the one before, and the run
// completes by itself. The step is shortened from a second to 40 ms.
void TestAutoRun::backoffWithTheRealClient()
{
    auto served = std::make_shared<std::atomic<int>>(0);
    ScriptedServer server([served](const ScriptedServer::Request &) {
        if (served->fetch_add(1) < 6)
            return Script().send("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n");
        return Script().send("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nhghltd");
    });
    RealClientRun r(server.port(), {"one.example", "two.example"});
    TimedFetcher &fetcher = r.fetcher;
    const quint32 step = 40;
    r.run.setBackoffStep(step);

    r.start();
    QTRY_COMPARE_WITH_TIMEOUT(r.view.completions.size(), 1, 20000);
    QCOMPARE(fetcher.starts.size(), 8);
    QCOMPARE(r.view.errors.size(), 6);
    QCOMPARE(r.run.AutoPos(), 2);
    QCOMPARE(r.run.failedFetchesInARow(), 0);
    QStringList gaps;
    for (int k = 1; k <= 6; ++k) {
        const qint64 gap = fetcher.starts[k] - fetcher.ends[k - 1];
        gaps << QString::number(gap);
        const qint64 least = AutoRun::retryDelay(k, 11, step);
        QVERIFY2(gap >= least && gap < least + 250, qPrintable(gaps.join(u' ')));
    }
    qInfo("gaps after failures 1-6 (ms): %s", qPrintable(gaps.join(u' ')));
    // After the success the run is back at its interval.
    QVERIFY(fetcher.starts[7] - fetcher.ends[6] < 250);
}

void TestAutoRun::inputWaitingAfterTheLastFetch_data()
{
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("completions");
    QTest::addColumn<int>("entriesAtBox"); // the list's count when the box opened
    QTest::addColumn<int>("autoPos");
    QTest::addColumn<bool>("running");

    QTest::newRow("Очистить ссылки") << "clear" << 1 << 0 << 3 << false;
    QTest::newRow("Пауза") << "pause" << 1 << 3 << 3 << false;
    // A new run from the first entry, which the old run's end leaves alone.
    QTest::newRow("Старт автомата") << "start" << 0 << -1 << 0 << true;
}

// A press made while the last entry's fetch blocked the window is handed over
// before the completion box opens, which would shut it out.
void TestAutoRun::inputWaitingAfterTheLastFetch()
{
    QFETCH(QString, press);
    QFETCH(int, completions);
    QFETCH(int, entriesAtBox);
    QFETCH(int, autoPos);
    QFETCH(bool, running);

    Fixture f;
    for (const QByteArray &page : {KnownPage, KnownPage, UnknownPage})
        f.fetcher.answers.enqueue({page, {}});
    f.start();
    f.run.tick();
    f.run.tick();
    int atBox = -1;
    f.view.duringCompletion = [&] { atBox = f.links.count(); };
    f.view.waitingInput = [&f, press] {
        if (press == "clear")
            f.links.clear();
        else if (press == "pause")
            f.run.pause();
        else
            f.start();
    };
    f.run.tick();
    QVERIFY(!f.view.waitingInput);
    QCOMPARE(f.view.completions.size(), completions);
    QCOMPARE(atBox, entriesAtBox);
    QCOMPARE(f.run.AutoPos(), autoPos);
    QCOMPARE(f.timer.enabled(), running);
    QCOMPARE(f.view.position, 2 + (completions > 0));
    QCOMPARE(f.fetcher.urls.size(), 3);
    if (entriesAtBox == 3)
        QCOMPARE(f.marks(), (QList<bool>{false, false, true}));
    QCoreApplication::processEvents();
    QVERIFY(f.view.errors.isEmpty());
}

void TestAutoRun::retryCountdown_data()
{
    QTest::addColumn<QString>("end"); // what ends the wait

    QTest::newRow("the retry") << "tick";
    QTest::newRow("Пауза") << "pause";
    QTest::newRow("Старт автомата") << "start";
}

// A back-off wait longer than the interval is counted down in Label6, in
// whole seconds from its length to 1; whatever ends it shows the entry alone
// again. The back-off's step and the countdown's second are both 100 ms here,
// so the third failure in a row waits "4 s".
void TestAutoRun::retryCountdown()
{
    QFETCH(QString, end);

    Fixture f(1);
    QObject::connect(&f.timer, &IntervalTimer::timeout, &f.run, &AutoRun::tick);
    f.view.base = QStringLiteral("10");
    f.view.extra = QStringLiteral("0");
    f.run.setBackoffStep(100);
    f.run.setCountdownSecond(100);
    const QString failure = QStringLiteral("HTTP/1.1 503 Service Unavailable");
    for (int i = 0; i < 3; ++i)
        f.fetcher.answers.enqueue({{}, failure});
    f.start();
    QTRY_COMPARE_WITH_TIMEOUT(f.fetcher.urls.size(), 3, 10000);
    // The first two waits, of one and of two seconds, have been counted down.
    QCOMPARE(f.view.label.mid(0, 4),
             (QStringList{"site0.example", "site0.example 1", "site0.example", "site0.example"}));
    QCOMPARE(f.view.label.last(), QStringLiteral("site0.example 4"));
    const qsizetype from = f.view.label.size() - 1;

    qsizetype until = 0;
    if (end == "tick") {
        QTRY_COMPARE_WITH_TIMEOUT(f.view.completions.size(), 1, 10000);
        until = f.view.label.size();
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(f.view.label.last() == QStringLiteral("site0.example 2"), 10000);
        if (end == "pause")
            f.run.pause();
        else
            f.start();
        until = f.view.label.size();
        QTest::qWait(500);
        // No figure after it: the countdown has stopped with the wait.
        for (const QString &said : f.view.label.mid(until))
            QCOMPARE(said, QStringLiteral("site0.example"));
    }
    QStringList after = f.view.label.mid(from, until - from);
    // The figures go down one a second. A busy machine may hold the loop past
    // a second, and then a figure is skipped, never shown out of turn.
    QStringList figures;
    while (!after.isEmpty() && after.first().startsWith(QStringLiteral("site0.example ")))
        figures << after.takeFirst().mid(14);
    QVERIFY2(figures.size() >= (end == "tick" ? 3 : 2), qPrintable(figures.join(u' ')));
    for (qsizetype i = 1; i < figures.size(); ++i)
        QVERIFY2(figures[i].toInt() < figures[i - 1].toInt() && figures[i].toInt() >= 1,
                 qPrintable(figures.join(u' ')));
    // Then the entry alone: the countdown's end, and the retry's own tick;
    // or that the run is paused.
    QStringList entryAlone{"site0.example"};
    if (end == "tick")
        entryAlone << "site0.example";
    else if (end == "pause")
        entryAlone << "site0.example — пауза";
    QCOMPARE(after, entryAlone);
    QCOMPARE(f.view.errors, QStringList(3, failure));
}

void TestAutoRun::startDuringAWait_data()
{
    QTest::addColumn<QString>("failure"); // of the first fetch; empty: Start comes before it
    QTest::addColumn<int>("waitLeft");    // at least this much of the wait is left at Start

    // The base delay is the interval, so the interval is the same after
    // Start; the back-off is 5 s, the base delay 400 ms.
    QTest::newRow("back-off wait") << QStringLiteral("HTTP/1.1 503 Service Unavailable") << 4000;
    QTest::newRow("first wait, same interval") << QString() << 0;
}

// "Старт автомата" pressed while the run waits, with no "Пауза" before it:
// the wait that was running does not carry over, and the first request comes
// one base delay after Start.
void TestAutoRun::startDuringAWait()
{
    QFETCH(QString, failure);
    QFETCH(int, waitLeft);

    Fixture f(2);
    QElapsedTimer clock;
    QList<qint64> ticks;
    QObject::connect(&f.timer, &IntervalTimer::timeout, &f.run, [&] {
        ticks << clock.elapsed();
        f.run.tick();
    });
    const int base = 400;
    f.view.base = QString::number(base);
    f.view.extra = QStringLiteral("0");
    f.run.setBackoffStep(5000);
    clock.start();
    f.start();
    if (!failure.isEmpty()) {
        f.fetcher.answers.enqueue({{}, failure});
        QTRY_COMPARE_WITH_TIMEOUT(f.fetcher.urls.size(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(f.view.errors.size(), 1, 5000);
    } else {
        QTest::qWait(base * 3 / 4);
    }
    QVERIFY2(f.timer.remainingTime() >= waitLeft,
             qPrintable(QString::number(f.timer.remainingTime())));

    const qsizetype fetched = f.fetcher.urls.size();
    const qint64 started = clock.elapsed();
    f.start();
    QTRY_VERIFY_WITH_TIMEOUT(f.fetcher.urls.size() > fetched, 10000);
    const qint64 after = ticks.last() - started;
    // Scheduling noise on a busy machine: a little late, never early.
    QVERIFY2(after >= base - 5 && after < base + 250,
             qPrintable(QStringLiteral("first request %1 ms after Start").arg(after)));
    QCOMPARE(f.fetcher.urls.last(), MakeQueryUrl("site0.example"));
    QCOMPARE(f.run.failedFetchesInARow(), 0);
}

void TestAutoRun::pressWaitingAfterTheFetch_data()
{
    QTest::addColumn<QString>("failure"); // of the fetch; empty: the page comes
    QTest::newRow("fetch fails") << QStringLiteral("HTTP/1.1 503 Service Unavailable");
    QTest::newRow("fetch succeeds") << QString();
}

// "Пауза" pressed while the fetch blocked the window reaches the run as soon
// as the fetch returns: no later tick fetches, and a failure still has its
// box.
void TestAutoRun::pressWaitingAfterTheFetch()
{
    QFETCH(QString, failure);

    Fixture f;
    QObject::connect(&f.timer, &IntervalTimer::timeout, &f.run, &AutoRun::tick);
    f.view.base = QStringLiteral("1");
    f.view.extra = QStringLiteral("0");
    f.fetcher.answers.enqueue({KnownPage, failure});
    f.view.waitingInput = [&f] { f.run.pause(); };
    f.start();
    QTRY_COMPARE(f.fetcher.urls.size(), 1);
    QVERIFY(!f.timer.enabled());
    QTest::qWait(200);
    QCOMPARE(f.fetcher.urls.size(), 1);
    QCOMPARE(f.view.errors, failure.isEmpty() ? QStringList() : QStringList{failure});
}

void TestAutoRun::gapsKeepTheDelays_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("bound");
    QTest::addColumn<int>("entries");

    QTest::newRow("a second, no extra") << "1000"
                                        << "0" << 4;
    QTest::newRow("300 ms and up to 200 more") << "300"
                                               << "200" << 8;
}

// The gap between two requests is the base delay plus the draw plus 1 ms: a
// coarse timer fired up to 5 % early or late.
void TestAutoRun::gapsKeepTheDelays()
{
    QFETCH(QString, base);
    QFETCH(QString, bound);
    QFETCH(int, entries);

    Fixture f(entries);
    QElapsedTimer clock;
    QList<qint64> starts;
    QObject::connect(&f.timer, &IntervalTimer::timeout, &f.run, [&] {
        starts << clock.elapsed();
        f.run.tick();
    });
    f.view.base = base;
    f.view.extra = bound;
    clock.start();
    f.start();
    QTRY_COMPARE_WITH_TIMEOUT(f.view.completions.size(), 1, 30000);
    QStringList gaps;
    for (qsizetype i = 1; i < starts.size(); ++i)
        gaps << QString::number(starts[i] - starts[i - 1]);
    // Scheduling noise on a busy machine: a few milliseconds late, never early.
    const int noise = 30;
    for (qsizetype i = 1; i < starts.size(); ++i) {
        const qint64 gap = starts[i] - starts[i - 1];
        QVERIFY2(gap >= base.toInt() && gap <= base.toInt() + bound.toInt() + 1 + noise,
                 qPrintable(gaps.join(u' ')));
    }
}

namespace
{

const QByteArray CaptchaAddress =
    "https://yandex.ru/showcaptcha?retpath=https%3A%2F%2Fyandex.ru%2F";
const QByteArray CaptchaForm = "<html><form method=\"POST\" action=\"/checkcaptcha?key=1\">"
                               "<input name=\"rep\"><input type=\"submit\"></form></html>";

} // namespace

void TestAutoRun::captchaStop_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("failure");     // with the page, as FakeFetcher takes it
    QTest::addColumn<QString>("thrownKind");  // "redirect", "captcha": what the fetch throws
    QTest::addColumn<QByteArray>("location"); // of the redirect, or the captcha's address
    QTest::addColumn<QByteArray>("opened");   // the captcha the view opens; empty: no stop
    QTest::addColumn<QString>("error");       // the box of a fetch that is no captcha

    const QByteArray query = MakeQueryUrl("site1.example");
    QTest::newRow("302 to /showcaptcha")
        << QByteArray() << QString() << "redirect" << CaptchaAddress << CaptchaAddress << QString();
    QTest::newRow("301 to /SHOWCAPTCHAFAST")
        << QByteArray() << QString() << "redirect"
        << QByteArray("http://yandex.ru/SHOWCAPTCHAFAST?x=1")
        << QByteArray("http://yandex.ru/SHOWCAPTCHAFAST?x=1") << QString();
    QTest::newRow("captcha form served in place")
        << CaptchaForm << QString() << QString() << QByteArray() << query << QString();
    QTest::newRow("the browser fetcher's captcha")
        << QByteArray() << QString() << "captcha" << CaptchaAddress << CaptchaAddress << QString();
    // Not a captcha: a failure with its status line, retried with back-off.
    QTest::newRow("redirect elsewhere")
        << QByteArray() << QString() << "redirect" << QByteArray("https://yandex.ru/portal")
        << QByteArray() << "HTTP/1.1 302 Found";
    QTest::newRow("captcha only in the query")
        << QByteArray() << QString() << "redirect"
        << QByteArray("https://yandex.ru/?retpath=showcaptcha") << QByteArray()
        << "HTTP/1.1 302 Found";
}

// A captcha is no verdict: no mark, no box, no back-off; the run stops on the
// entry as Pause does, Label6 says so, the view opens the captcha and one
// notice comes after the tick. "Продолжить" asks the same entry again after
// the timer's last interval.
void TestAutoRun::captchaStop()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, failure);
    QFETCH(QString, thrownKind);
    QFETCH(QByteArray, location);
    QFETCH(QByteArray, opened);
    QFETCH(QString, error);

    Fixture f;
    f.start();
    f.run.tick();
    const quint32 interval = f.timer.interval();
    const QByteArray stored = f.view.page;
    std::exception_ptr thrown;
    if (thrownKind == "redirect")
        thrown = std::make_exception_ptr(EHttpRedirect("HTTP/1.1 302 Found", 302, location));
    else if (thrownKind == "captcha")
        thrown = std::make_exception_ptr(CaptchaRequired(location));
    f.fetcher.answers.enqueue({page, failure, thrown});
    f.run.tick();

    QCOMPARE(f.view.openedCaptchas, opened.isEmpty() ? QList<QByteArray>() : QList{opened});
    QCOMPARE(f.marks(), (QList<bool>{false, false, false}));
    QCOMPARE(f.view.page, stored);
    QCOMPARE(f.run.AutoPos(), 1);
    QCOMPARE(f.view.position, 1);
    if (opened.isEmpty()) {
        expectQueuedError(f, error);
        QCOMPARE(f.run.failedFetchesInARow(), 1);
        QCOMPARE(f.run.state(), AutoRun::State::BackingOff);
        QVERIFY(f.timer.enabled());
        QVERIFY(f.view.notices.isEmpty());
        return;
    }
    QVERIFY(!f.timer.enabled());
    QVERIFY(f.run.waitingOnCaptcha());
    QCOMPARE(f.run.captchaAddress(), opened);
    QCOMPARE(f.run.failedFetchesInARow(), 0);
    QCOMPARE(f.view.label.last(), QStringLiteral("site1.example — нужна капча"));
    QVERIFY2(f.view.notices.isEmpty(), "the notice opened inside the tick");
    QTRY_COMPARE(f.view.notices.size(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(f.view.notices.size(), 1);
    QVERIFY(f.view.notices.first().contains(QStringLiteral("капч")));
    QVERIFY(f.view.notices.first().contains(QStringLiteral("«Продолжить»")));
    QVERIFY(f.view.errors.isEmpty());
    // Pause changes nothing of the wait.
    f.run.pause();
    QVERIFY(f.run.waitingOnCaptcha());

    f.run.proceed();
    QVERIFY(!f.run.waitingOnCaptcha());
    QCOMPARE(f.view.label.last(), QStringLiteral("site1.example"));
    QVERIFY(f.timer.enabled());
    QCOMPARE(f.timer.interval(), interval);
    f.fetcher.answers.enqueue({UnknownPage, {}});
    f.run.tick();
    QCOMPARE(f.fetcher.urls.mid(1),
             (QList<QByteArray>{MakeQueryUrl("site1.example"), MakeQueryUrl("site1.example")}));
    QCOMPARE(f.marks(), (QList<bool>{false, true, false}));
    QCOMPARE(f.run.AutoPos(), 2);
    QCOMPARE(f.view.notices.size(), 1);
}

void TestAutoRun::startAfterACaptchaStartsAfresh()
{
    Fixture f;
    f.start();
    f.run.tick();
    f.fetcher.answers.enqueue(
        {{},
         {},
         std::make_exception_ptr(EHttpRedirect("HTTP/1.1 302 Found", 302, CaptchaAddress))});
    f.run.tick();
    QVERIFY(f.run.waitingOnCaptcha());
    f.start();
    QVERIFY(!f.run.waitingOnCaptcha());
    QCOMPARE(f.run.state(), AutoRun::State::Waiting);
    QCOMPARE(f.view.label.last(), QStringLiteral("site1.example"));
    QVERIFY(f.timer.enabled());
    QCOMPARE(f.run.AutoPos(), 0);
    f.run.tick();
    QCOMPARE(f.fetcher.urls.last(), MakeQueryUrl("site0.example"));
}

void TestAutoRun::inputWaitingBeforeACaptcha_data()
{
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("stopped"); // on the captcha

    QTest::newRow("Пауза") << "pause" << true;
    QTest::newRow("Старт автомата") << "start" << false;
}

// A press made while the fetch that met the captcha blocked the window counts
// first: after Pause the run still stops on the captcha; a Start has begun a
// new run, which the old run's captcha leaves alone.
void TestAutoRun::inputWaitingBeforeACaptcha()
{
    QFETCH(QString, press);
    QFETCH(bool, stopped);

    Fixture f;
    f.start();
    f.run.tick();
    f.fetcher.answers.enqueue(
        {{},
         {},
         std::make_exception_ptr(EHttpRedirect("HTTP/1.1 302 Found", 302, CaptchaAddress))});
    f.view.waitingInput = [&f, press] {
        if (press == "pause")
            f.run.pause();
        else
            f.start();
    };
    f.run.tick();
    QCOMPARE(f.run.waitingOnCaptcha(), stopped);
    QCOMPARE(f.view.openedCaptchas.size(), stopped ? 1 : 0);
    QCOMPARE(f.timer.enabled(), !stopped);
    QCOMPARE(f.run.AutoPos(), stopped ? 1 : 0);
    QCoreApplication::processEvents();
    QCOMPARE(f.view.notices.size(), stopped ? 1 : 0);
    QVERIFY(f.view.errors.isEmpty());
}

void TestAutoRun::captchaCookies_data()
{
    QTest::addColumn<QString>(
        "when"); // of the run: "wait", "paused wait", "before", "continued", "restarted"
    QTest::addColumn<QString>(
        "domain"); // as the browser's engine gives it: a leading dot for a domain cookie
    QTest::addColumn<bool>("taken");

    // The captcha is on captcha.search.co.uk, where co.uk is a public suffix.
    QTest::newRow("the captcha's host, host-only") << "wait"
                                                   << "captcha.search.co.uk" << true;
    QTest::newRow("the captcha's host, domain cookie") << "wait"
                                                       << ".captcha.search.co.uk" << true;
    QTest::newRow("a parent domain") << "wait"
                                     << ".search.co.uk" << true;
    QTest::newRow("no domain: the captcha's host") << "wait"
                                                   << "" << true;
    QTest::newRow("while paused in the wait") << "paused wait"
                                              << ".search.co.uk" << true;
    QTest::newRow("a public suffix") << "wait"
                                     << ".co.uk" << false;
    QTest::newRow("a top-level domain") << "wait"
                                        << ".uk" << false;
    QTest::newRow("an unrelated host") << "wait"
                                       << ".other.example" << false;
    QTest::newRow("a sibling of the captcha's host") << "wait"
                                                     << "www.search.co.uk" << false;
    QTest::newRow("a host below the captcha's") << "wait"
                                                << "a.captcha.search.co.uk" << false;
    QTest::newRow("a parent, but host-only") << "wait"
                                             << "search.co.uk" << false;
    QTest::newRow("before the captcha") << "before"
                                        << ".search.co.uk" << false;
    QTest::newRow("after Продолжить") << "continued"
                                      << ".search.co.uk" << false;
    QTest::newRow("after Старт автомата") << "restarted"
                                          << ".search.co.uk" << false;
}

// Only the captcha's cookies, and only while the run waits on it, reach the
// client's jar: the user's own browsing never changes what the run sends.
void TestAutoRun::captchaCookies()
{
    QFETCH(QString, when);
    QFETCH(QString, domain);
    QFETCH(bool, taken);

    Fixture f;
    CookieJar jar;
    f.run.setCookieJar(&jar);
    QNetworkCookie cookie("spravka", "solved");
    cookie.setDomain(domain);
    cookie.setPath(QStringLiteral("/"));
    const auto offer = [&] { return f.run.acceptBrowserCookie(cookie); };

    f.start();
    f.run.tick();
    bool accepted = when == "before" && offer();
    f.fetcher.answers.enqueue(
        {{},
         {},
         std::make_exception_ptr(EHttpRedirect(
             "HTTP/1.1 302 Found", 302,
             "https://captcha.search.co.uk/showcaptcha?retpath=https%3A%2F%2Fsearch.co.uk%2F"))});
    f.run.tick();
    QVERIFY(f.run.waitingOnCaptcha());
    if (when == "paused wait")
        f.run.pause();
    if (when == "continued")
        f.run.proceed();
    if (when == "restarted")
        f.start();
    if (when != "before")
        accepted = offer();
    QCOMPARE(accepted, taken);
    QCOMPARE(jar.cookieHeader("captcha.search.co.uk", "/", true),
             taken ? QByteArray("spravka=solved") : QByteArray());
}

namespace
{

// A fetch that lets events through, as the browser view's does: it waits in
// an event loop of its own until the page comes or the run cancels it.
class CancellableFetcher : public PageFetcher
{
public:
    std::function<void()> duringFetch;
    int cancels = 0;
    QList<QByteArray> urls;

    QByteArray fetch(const QByteArray &url, const ProxyParams &) override
    {
        urls << url;
        QEventLoop loop;
        m_loop = &loop;
        bool cancelled = false;
        m_cancelled = &cancelled;
        QTimer::singleShot(0, [this] {
            if (duringFetch)
                std::exchange(duringFetch, nullptr)();
        });
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
        m_loop = nullptr;
        if (cancelled)
            throw Exception(QStringLiteral("прервано"));
        return UnknownPage;
    }
    void cancel() override
    {
        ++cancels;
        if (m_loop) {
            *m_cancelled = true;
            m_loop->quit();
        }
    }

private:
    QEventLoop *m_loop = nullptr;
    bool *m_cancelled = nullptr;
};

} // namespace

void TestAutoRun::pressDuringACancellableFetch_data()
{
    QTest::addColumn<QString>("press");
    QTest::addColumn<AutoRun::State>("state");
    QTest::addColumn<bool>("running");

    QTest::newRow("Пауза") << "pause" << AutoRun::State::Paused << false;
    QTest::newRow("Старт автомата") << "start" << AutoRun::State::Waiting << true;
    QTest::newRow("Пауза, then Продолжить") << "pause proceed" << AutoRun::State::Waiting << true;
}

// "Пауза" or "Старт автомата" clicked while a fetch waits in its own event
// loop cancels it; the cancelled fetch is no failure: no box, no back-off,
// no mark, AutoPos where the press put it. The next tick asks again.
void TestAutoRun::pressDuringACancellableFetch()
{
    QFETCH(QString, press);
    QFETCH(AutoRun::State, state);
    QFETCH(bool, running);

    Fixture f;
    CancellableFetcher browser;
    f.run.setBrowserFetcher(&browser);
    f.run.start(f.view.proxy, false, true);
    QVERIFY(f.run.viaBrowser());
    f.run.tick();
    QCOMPARE(f.marks(), (QList<bool>{true, false, false}));
    QCOMPARE(f.run.state(), AutoRun::State::Waiting);

    AutoRun::State during = AutoRun::State::Idle;
    browser.duringFetch = [&] {
        during = f.run.state();
        for (const QString &p : press.split(u' ')) {
            if (p == "pause")
                f.run.pause();
            else if (p == "proceed")
                f.run.proceed();
            else
                f.run.start(f.view.proxy, false, true);
        }
    };
    f.run.tick();
    QCOMPARE(during, AutoRun::State::Fetching);
    QCOMPARE(browser.cancels, 1);
    QCOMPARE(f.run.state(), state);
    QCOMPARE(f.timer.enabled(), running);
    QCOMPARE(f.run.AutoPos(), press == "start" ? 0 : 1);
    QCOMPARE(f.run.failedFetchesInARow(), 0);
    QCOMPARE(f.marks(), (QList<bool>{true, false, false}));
    QCoreApplication::processEvents();
    QVERIFY(f.view.errors.isEmpty());

    f.run.proceed();
    f.run.tick();
    QCOMPARE(browser.urls.last(),
             MakeQueryUrl(press == "start" ? "site0.example" : "site1.example"));
    QVERIFY(f.fetcher.urls.isEmpty());
}

void TestAutoRun::captchaWithTheRealClient_data()
{
    QTest::addColumn<bool>("inTheWait"); // the cookie comes while the run waits on the captcha

    QTest::newRow("cookie of the solved captcha") << true;
    QTest::newRow("cookie before the captcha") << false;
}

// The real client through a loopback service that plays the search host over
// plain HTTP, through the proxy: the second entry is sent to the captcha until
// the request carries the captcha's cookie.
void TestAutoRun::captchaWithTheRealClient()
{
    QFETCH(bool, inTheWait);

    const QByteArray captcha =
        "http://yandex.ru/showcaptcha?retpath=http%3A%2F%2Fyandex.ru%2Fyandsearch";
    ScriptedServer server([captcha](const ScriptedServer::Request &r) {
        if (r.head.contains("two.example") && !r.head.contains("\r\nCookie: spravka=solved\r\n"))
            return Script().send("HTTP/1.1 302 Found\r\nLocation: " + captcha +
                                 "\r\nContent-Length: 0\r\n\r\n");
        const QByteArray page = r.head.contains("one.example") ? "hghltd" : UnknownPage;
        return Script().send("HTTP/1.1 200 OK\r\nContent-Length: " +
                             QByteArray::number(page.size()) + "\r\n\r\n" + page);
    });
    HttpClient client;
    LinkList links;
    links.append("one.example");
    links.append("two.example");
    IntervalTimer timer;
    ScriptedView view;
    view.timer = &timer;
    view.proxy = {true, "127.0.0.1", QString::number(server.port()), false, {}, {}};
    RandomGenerator random;
    AutoRun run(links, client, timer, view, random);
    run.setCookieJar(&client.cookies());
    QNetworkCookie spravka("spravka", "solved");
    spravka.setDomain(QStringLiteral(".yandex.ru"));
    spravka.setPath(QStringLiteral("/"));

    run.start(view.proxy, false);
    run.tick();
    if (!inTheWait)
        QVERIFY(!run.acceptBrowserCookie(spravka));
    run.tick();
    QVERIFY(run.waitingOnCaptcha());
    QCOMPARE(view.openedCaptchas, QList{captcha});
    if (inTheWait)
        QVERIFY(run.acceptBrowserCookie(spravka));
    QTRY_COMPARE(view.notices.size(), 1);
    run.proceed();
    run.tick();

    const QList<ScriptedServer::Request> requests = server.requests();
    QCOMPARE(requests.size(), 3);
    const QByteArray before = requests[1].head, after = requests[2].head;
    QCOMPARE(after, inTheWait
                        ? QByteArray(before).insert(before.size() - 2, "Cookie: spravka=solved\r\n")
                        : before);
    if (inTheWait) {
        QVERIFY(!run.waitingOnCaptcha());
        QCOMPARE(view.completions.size(), 1);
        QCOMPARE(run.AutoPos(), 2);
        QCOMPARE(links.isBad(0), false);
        QCOMPARE(links.isBad(1), true);
        const auto visible = [](QByteArray head) { return head.replace("\r\n", "\\r\\n\n"); };
        qInfo("the request before the captcha:\n%sand after it was solved:\n%s",
              visible(before).constData(), visible(after).constData());
    } else {
        QVERIFY(run.waitingOnCaptcha());
        QCOMPARE(view.openedCaptchas.size(), 2);
        QCOMPARE(links.isBad(1), false);
    }
    QVERIFY(view.errors.isEmpty());
}

// A Clear or a Load while the browser view loads an entry's page: the page
// is the old entry's, so it marks nothing, opens no box and counts as no
// failure; the next tick asks what stands at AutoPos now.
void TestAutoRun::listReplacedMidRun_data()
{
    QTest::addColumn<QString>("during"); // where the run stands when the list is replaced
    QTest::addColumn<QByteArrayList>("listAfter");

    const QByteArrayList longer{"new0.example", "new1.example", "new2.example", "new3.example"};
    const QByteArrayList shorter{"new0.example"};
    QTest::newRow("longer list, between ticks") << "waiting" << longer;
    QTest::newRow("shorter list, between ticks") << "waiting" << shorter;
    QTest::newRow("cleared, between ticks") << "waiting" << QByteArrayList{};
    QTest::newRow("shorter list, during a fetch") << "fetching" << shorter;
    QTest::newRow("cleared, during a fetch") << "fetching" << QByteArrayList{};
    QTest::newRow("longer list, during a back-off") << "backing off" << longer;
    QTest::newRow("cleared, during a captcha wait") << "captcha" << QByteArrayList{};
    QTest::newRow("longer list, paused") << "paused" << longer;
}

// A Load or a Clear ends the run: no completion box, no index error, the
// bar and Label6 back at the start, and "Старт автомата" runs the new list
// from its first entry. A run going on at its old position would leave the
// new list's first entries unasked, and report them checked.
void TestAutoRun::listReplacedMidRun()
{
    QFETCH(QString, during);
    QFETCH(QByteArrayList, listAfter);

    Fixture f;
    CookieJar jar;
    f.run.setCookieJar(&jar);
    f.fetcher.answers.enqueue({UnknownPage, {}});
    f.start();
    f.run.tick();
    QCOMPARE(f.run.AutoPos(), 1);
    const auto replace = [&] {
        f.links.clear();
        for (const QByteArray &entry : listAfter)
            f.links.append(entry);
    };
    if (during == "fetching") {
        f.fetcher.duringFetch = replace;
        f.run.tick();
        QCOMPARE(f.fetcher.cancels, 1);
    } else {
        if (during == "backing off") {
            f.fetcher.answers.enqueue({{}, QStringLiteral("Socket Error # 10060")});
            f.run.tick();
            QCOMPARE(f.run.state(), AutoRun::State::BackingOff);
        } else if (during == "captcha") {
            f.fetcher.answers.enqueue(
                {{}, {}, std::make_exception_ptr(CaptchaRequired("http://ya.test/showcaptcha"))});
            f.run.tick();
            QVERIFY(f.run.waitingOnCaptcha());
        } else if (during == "paused") {
            f.run.pause();
        }
        replace();
    }
    QCOMPARE(f.run.state(), AutoRun::State::Idle);
    QVERIFY(!f.timer.enabled());
    QCOMPARE(f.run.AutoPos(), 0);
    QCOMPARE(f.view.position, 0);
    QCOMPARE(f.view.label.last(), QString());
    QVERIFY(f.run.captchaAddress().isEmpty());
    QNetworkCookie cookie("spravka", "1");
    cookie.setDomain(QStringLiteral("ya.test"));
    QVERIFY(!f.run.acceptBrowserCookie(cookie));
    QCoreApplication::processEvents();
    f.view.errors.removeAll(QStringLiteral("Socket Error # 10060"));
    QVERIFY(f.view.errors.isEmpty());
    QVERIFY(f.view.completions.isEmpty());

    // Nothing goes on by itself.
    const qsizetype fetched = f.fetcher.urls.size();
    f.run.tick();
    QCOMPARE(f.fetcher.urls.size(), fetched);

    f.start();
    QCOMPARE(f.run.state(), listAfter.isEmpty() ? AutoRun::State::Idle : AutoRun::State::Waiting);
    for (const QByteArray &entry : listAfter) {
        f.run.tick();
        QCOMPARE(f.fetcher.urls.last(), MakeQueryUrl(entry));
    }
    QCOMPARE(f.fetcher.urls.size(), fetched + listAfter.size());
    QCOMPARE(f.view.completions.size(), listAfter.isEmpty() ? 0 : 1);
    QVERIFY(f.view.errors.isEmpty());
}

void TestAutoRun::stateTable_data()
{
    using S = AutoRun::State;
    using E = AutoRun::Event;
    QTest::addColumn<AutoRun::State>("from");
    QTest::addColumn<AutoRun::Event>("event");
    QTest::addColumn<AutoRun::State>("to");

    const QList<std::pair<const char *, S>> states{{"Idle", S::Idle},
                                                   {"Waiting", S::Waiting},
                                                   {"Fetching", S::Fetching},
                                                   {"BackingOff", S::BackingOff},
                                                   {"Captcha", S::WaitingOnCaptcha},
                                                   {"Paused", S::Paused}};
    const QList<std::pair<const char *, E>> userEvents{{"Start", E::Start},
                                                       {"Pause", E::Pause},
                                                       {"Continue", E::Continue},
                                                       {"Tick", E::Tick},
                                                       {"ListReplaced", E::ListReplaced},
                                                       {"Quit", E::Quit}};
    for (const auto &[stateName, state] : states)
        for (const auto &[eventName, event] : userEvents)
            QTest::addRow("%s, %s", stateName, eventName)
                << state << event << AutoRun::nextState(state, event);
    // How a fetch ends: only while one is under way.
    const QList<std::pair<const char *, E>> outcomes{{"Judged", E::Judged},
                                                     {"Failed", E::Failed},
                                                     {"Finished", E::Finished},
                                                     {"Captcha", E::Captcha}};
    for (const auto &[eventName, event] : outcomes)
        QTest::addRow("Fetching, %s", eventName)
            << S::Fetching << event << AutoRun::nextState(S::Fetching, event);
}

// Each row of the header's table, on the real run: the run is brought into
// the row's state the way a user gets there, the event is what the user,
// the timer or the fetch does, and the state is read right after it.
void TestAutoRun::stateTable()
{
    using S = AutoRun::State;
    using E = AutoRun::Event;
    QFETCH(AutoRun::State, from);
    QFETCH(AutoRun::Event, event);
    QFETCH(AutoRun::State, to);

    Fixture f;
    const auto apply = [&f](E e) {
        switch (e) {
        case E::Start:
            f.start();
            break;
        case E::Pause:
            f.run.pause();
            break;
        case E::Continue:
            f.run.proceed();
            break;
        case E::Tick:
            f.run.tick();
            break;
        case E::ListReplaced:
            f.links.clear();
            f.links.append("new.example");
            break;
        case E::Quit:
            f.run.quit();
            break;
        default:
            break;
        }
    };

    if (from != S::Idle)
        f.start();
    if (from == S::BackingOff) {
        f.fetcher.answers.enqueue({{}, QStringLiteral("Socket Error # 10060")});
        f.run.tick();
    } else if (from == S::WaitingOnCaptcha) {
        f.fetcher.answers.enqueue(
            {{}, {}, std::make_exception_ptr(CaptchaRequired("http://ya.test/showcaptcha"))});
        f.run.tick();
    } else if (from == S::Paused) {
        f.run.pause();
    }

    S after = from;
    S during = from;
    if (from == S::Fetching) {
        switch (event) {
        case E::Judged:
            f.fetcher.answers.enqueue({KnownPage, {}});
            break;
        case E::Failed:
            f.fetcher.answers.enqueue({{}, QStringLiteral("Socket Error # 10060")});
            break;
        case E::Finished:
            f.run.tick();
            f.run.tick();
            break;
        case E::Captcha:
            f.fetcher.answers.enqueue(
                {{}, {}, std::make_exception_ptr(CaptchaRequired("http://ya.test/showcaptcha"))});
            break;
        default:
            f.fetcher.duringFetch = [&] {
                during = f.run.state();
                apply(event);
                after = f.run.state();
            };
            break;
        }
        if (!f.fetcher.duringFetch)
            f.fetcher.duringFetch = [&] { during = f.run.state(); };
        f.run.tick();
        QCOMPARE(during, S::Fetching);
        if (event == E::Judged || event == E::Failed || event == E::Finished || event == E::Captcha)
            after = f.run.state();
    } else if (event == E::Tick) {
        f.fetcher.duringFetch = [&] { after = f.run.state(); };
        const qsizetype fetched = f.fetcher.urls.size();
        f.run.tick();
        // Outside Waiting and BackingOff the tick is left out.
        QCOMPARE(f.fetcher.urls.size() > fetched, to == S::Fetching);
        if (to != S::Fetching)
            after = f.run.state();
    } else {
        QCOMPARE(f.run.state(), from);
        apply(event);
        after = f.run.state();
    }
    QCOMPARE(after, to);
    // The timer ticks exactly in the states that wait for a tick.
    if (from != S::Fetching || event != E::Tick) {
        const S now = f.run.state();
        QCOMPARE(f.timer.enabled(), now == S::Waiting || now == S::BackingOff);
    }
}

// The view's refusal of the captcha's address is told in an error box that,
// like every box of a tick, opens after the tick; the run still waits on the
// captcha.
void TestAutoRun::captchaRefusedByTheView()
{
    Fixture f;
    f.view.captchaRefusal = QStringLiteral("The address is too long");
    f.fetcher.answers.enqueue(
        {{}, {}, std::make_exception_ptr(CaptchaRequired("http://ya.test/showcaptcha"))});
    f.start();
    f.run.tick();
    expectQueuedError(f, f.view.captchaRefusal);
    QVERIFY(f.run.waitingOnCaptcha());
    QCOMPARE(f.view.notices.size(), 1);
}

void TestAutoRun::refusals_data()
{
    QTest::addColumn<QByteArray>("page"); // the answer, when no failure is thrown
    QTest::addColumn<int>("status");      // of a failed answer; 0: a socket failure; -1: none
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("givesUp"); // after three, the entry is left unchecked

    const QString unrecognised = QStringLiteral("Ответ поиска не распознан: 400");
    QTest::newRow("page that cannot be told")
        << pages::unrecognised() << -1 << unrecognised << true;
    QTest::newRow("414") << QByteArray() << 414 << "HTTP/1.1 414 URI Too Long" << true;
    QTest::newRow("400") << QByteArray() << 400 << "HTTP/1.1 400 Bad Request" << true;
    QTest::newRow("404") << QByteArray() << 404 << "HTTP/1.1 404 Not Found" << true;
    // These say nothing of the entry.
    QTest::newRow("407") << QByteArray() << 407 << "HTTP/1.1 407 Proxy Authentication Required"
                         << false;
    QTest::newRow("408") << QByteArray() << 408 << "HTTP/1.1 408 Request Timeout" << false;
    QTest::newRow("429") << QByteArray() << 429 << "HTTP/1.1 429 Too Many Requests" << false;
    QTest::newRow("503") << QByteArray() << 503 << "HTTP/1.1 503 Service Unavailable" << false;
    QTest::newRow("redirect") << QByteArray() << 302 << "HTTP/1.1 302 Found" << false;
    QTest::newRow("socket failure")
        << QByteArray() << 0 << "Socket Error # 10061\r\nConnection refused." << false;
}

// Three answers without a verdict leave the entry as "could not be checked"
// and the run goes on; failures that say nothing of the entry are retried
// for as long as they last. Every one of the three is a failed tick, and the
// entry's first two back off as any failures do.
void TestAutoRun::refusals()
{
    QFETCH(QByteArray, page);
    QFETCH(int, status);
    QFETCH(QString, error);
    QFETCH(bool, givesUp);

    Fixture f(2);
    f.fetcher.answers.enqueue({KnownPage, {}});
    for (int i = 0; i < AutoRun::MaxRefusals; ++i) {
        FakeFetcher::Answer answer{page, {}};
        if (status == 0)
            answer.thrown = std::make_exception_ptr(ESocketError(
                ESocketError::ConnectionRefused, QStringLiteral("Connection refused.")));
        else if (status == 302)
            answer.thrown = std::make_exception_ptr(
                EHttpRedirect(error.toLatin1(), status, "http://yandex.ru/portal"));
        else if (status > 0)
            answer.thrown = std::make_exception_ptr(EHttpStatusError(error.toLatin1(), status));
        f.fetcher.answers.enqueue(answer);
    }
    f.fetcher.answers.enqueue({UnknownPage, {}});
    f.start();
    f.run.tick(); // the first entry, found
    for (int i = 1; i < AutoRun::MaxRefusals; ++i) {
        f.run.tick();
        expectQueuedError(f, error);
        QCOMPARE(f.run.AutoPos(), 1);
        QCOMPARE(f.run.failedFetchesInARow(), i);
    }
    f.run.tick();
    QCoreApplication::processEvents();
    if (givesUp) {
        // No box: the mark says it, and so does the completion box.
        QVERIFY(f.view.errors.isEmpty());
        QVERIFY(f.links.isUnjudged(1));
        QCOMPARE(f.links.data(f.links.index(1), Qt::CheckStateRole).toInt(),
                 int(Qt::PartiallyChecked));
        QCOMPARE(f.run.AutoPos(), 2);
        QCOMPARE(f.run.failedFetchesInARow(), 0);
        QCOMPARE(f.view.completions.size(), 1);
        QCOMPARE(f.view.completions.first().text, AutoRun::completionText(1));
        QVERIFY(
            f.view.completions.first().text.contains(QStringLiteral("Не удалось проверить: 1")));
    } else {
        QCOMPARE(f.view.errors, QStringList{error});
        f.view.errors.clear();
        QVERIFY(!f.links.isUnjudged(1));
        QCOMPARE(f.run.AutoPos(), 1);
        // The service is back: the entry is judged.
        f.run.tick();
        QCOMPARE(f.marks(), (QList<bool>{false, true}));
        QCOMPARE(f.view.completions.size(), 1);
        QCOMPARE(f.view.completions.first().text, QStringLiteral("Автопроверка завершена!"));
    }
    QCOMPARE(f.links.isBad(1), !givesUp);
}

// The real client and timer against a loopback service that answers as the
// search service does today: an organic result at the entry, "nothing
// found", an error page served as a success, a refusal of the address, and an
// outage that ends. The run completes with each entry in its state.
void TestAutoRun::verdictsWithTheRealClient()
{
    auto outage = std::make_shared<std::atomic<int>>(0);
    ScriptedServer server([outage](const ScriptedServer::Request &r) {
        const QByteArray address = r.head.mid(4, r.head.indexOf(' ', 4) - 4);
        const QByteArray entry = pages::entryOfQuery(address);
        if (entry == "flaky.example" && outage->fetch_add(1) < AutoRun::MaxRefusals)
            return Script().send(pages::answer("HTTP/1.1 503 Service Unavailable", {}));
        if (entry == "long.example")
            return Script().send(pages::answer("HTTP/1.1 414 URI Too Long", "<h1>414</h1>"));
        if (entry == "odd.example")
            return Script().send(pages::answer("HTTP/1.1 200 OK", pages::unrecognised()));
        if (entry == "in.example/path" || entry == "flaky.example")
            return Script().send(pages::answer("HTTP/1.1 200 OK", pages::found(entry)));
        if (entry == "elsewhere.example")
            return Script().send(
                pages::answer("HTTP/1.1 200 OK", pages::found("elsewhere.example.net")));
        return Script().send(pages::answer("HTTP/1.1 200 OK", pages::nothingFound()));
    });
    const QList<QByteArray> entries = {"in.example/path", "out.example",       "odd.example",
                                       "long.example",    "elsewhere.example", "flaky.example"};
    RealClientRun r(server.port(), entries);
    LinkList &links = r.links;
    ScriptedView &view = r.view;
    r.run.setBackoffStep(20);

    r.start();
    QTRY_COMPARE_WITH_TIMEOUT(view.completions.size(), 1, 30000);
    QList<Qt::CheckState> states;
    for (int i = 0; i < links.count(); ++i)
        states << Qt::CheckState(links.data(links.index(i), Qt::CheckStateRole).toInt());
    QCOMPARE(states, (QList<Qt::CheckState>{Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked,
                                            Qt::PartiallyChecked, Qt::Checked, Qt::Unchecked}));
    QCOMPARE(view.completions.first().text, AutoRun::completionText(2));
    // Two boxes for each entry left unchecked, and one for each failure of
    // the outage.
    QCOMPARE(view.errors.count(QStringLiteral("Ответ поиска не распознан: 400")), 2);
    QCOMPARE(view.errors.count(QStringLiteral("HTTP/1.1 414 URI Too Long")), 2);
    QCOMPARE(view.errors.count(QStringLiteral("HTTP/1.1 503 Service Unavailable")),
             AutoRun::MaxRefusals);
    QCOMPARE(r.run.AutoPos(), entries.size());
}

QTEST_GUILESS_MAIN(TestAutoRun)
#include "tst_auto_run.moc"
