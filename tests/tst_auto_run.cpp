#include "check/auto_run.h"
#include "http/http_client.h"
#include "http/page_fetcher.h"
#include "http/proxy_params.h"
#include "check/query_url.h"
#include "linklist/link_list.h"
#include "runtime/errors.h"
#include "runtime/int_field.h"
#include "runtime/interval_timer.h"
#include "runtime/random.h"
#include "support/scripted_server.h"

#include <QElapsedTimer>
#include <QQueue>
#include <QtTest>
#include <functional>

namespace
{

const QByteArray KnownPage = "<html><b class=\"hghltd\">example.com</b></html>";
const QByteArray UnknownPage = "<html>nothing found</html>";

// Answers fetches from a queue; an empty queue answers with a page that
// holds the marker. A failure is given as its message.
class FakeFetcher : public PageFetcher
{
public:
    struct Answer {
        QByteArray page;
        QString failure;
    };
    QQueue<Answer> answers;
    QList<QByteArray> urls;

    QByteArray fetch(const QByteArray &url) override
    {
        urls << url;
        const Answer answer = answers.isEmpty() ? Answer{KnownPage, {}} : answers.dequeue();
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
    ProxyFields proxy;
    int maximum = 100;
    int position = 0;
    QByteArray page;
    QList<QByteArray> shown;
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
    ProxyFields proxyFields() const override { return proxy; }
    void showEntry(const QByteArray &entry) override { shown << entry; }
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
};

struct Fixture {
    LinkList links;
    FakeFetcher fetcher;
    ProxyParams proxy;
    IntervalTimer timer;
    ScriptedView view;
    RandomGenerator random;
    AutoRun run{links, fetcher, proxy, timer, view, random};

    explicit Fixture(int entries = 3)
    {
        for (int i = 0; i < entries; ++i)
            links.append("site" + QByteArray::number(i) + ".example");
        timer.setInterval(5000);
        view.timer = &timer;
    }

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
    f.run.start();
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

    QTest::newRow("runs") << 3 << "250"
                          << "3128" << QString() << true << true << true << 250u;
    QTest::newRow("empty list does nothing")
        << 0 << "250"
        << "3128" << QString() << false << false << false << 5000u;
    QTest::newRow("base delay not an integer")
        << 3 << "250 ms"
        << "3128"
        << "'250 ms' is not a valid integer value" << true << true << false << 5000u;
    QTest::newRow("negative base delay")
        << 3 << "-250"
        << "3128"
        << "Задержка обращения не может быть отрицательной: -250" << true << true << false << 5000u;
    QTest::newRow("negative hexadecimal base delay")
        << 3 << "$FFFFFFFF"
        << "3128"
        << "Задержка обращения не может быть отрицательной: $FFFFFFFF" << true << true << false
        << 5000u;
    // The port fails after the proxy address has been taken, before the
    // progress and the position are touched.
    QTest::newRow("port not an integer")
        << 3 << "250"
        << "31 28"
        << "'31 28' is not a valid integer value" << true << false << false << 5000u;
    // Running with interval 0 gives no ticks, yet the run counts as started.
    QTest::newRow("zero base delay") << 3 << "0"
                                     << "3128" << QString() << true << true << true << 0u;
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

    Fixture f(entries);
    if (entries > 0) {
        // A run that has gone one entry in and was paused.
        f.run.start();
        f.run.tick();
        f.run.pause();
        f.timer.setInterval(5000);
        f.view.maximum = 100;
        QCOMPARE(f.run.AutoPos(), 1);
    }
    f.view.base = base;
    f.view.proxy.useProxy = true;
    f.view.proxy.address = QStringLiteral("127.0.0.1");
    f.view.proxy.port = port;
    const int positionBefore = f.view.position;

    QString thrown;
    try {
        f.run.start();
    } catch (const Exception &e) {
        thrown = e.message();
    }
    QCOMPARE(thrown, error);
    QCOMPARE(f.proxy.ProxyServer, proxyApplied ? QByteArray("127.0.0.1") : QByteArray());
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
    f.run.start();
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
    QTest::addColumn<bool>("shortened"); // else: Continue after a finished run
    QTest::addColumn<int>("autoPos");
    QTest::newRow("continue after the end") << false << 3;
    QTest::newRow("list reloaded shorter") << true << 2;
}

void TestAutoRun::pastTheEnd()
{
    QFETCH(bool, shortened);
    QFETCH(int, autoPos);

    Fixture f;
    f.fetcher.answers.enqueue({UnknownPage, {}});
    f.run.start();
    for (int i = 0; i < autoPos; ++i)
        f.run.tick();
    if (shortened) {
        f.links.clear();
        f.links.append("other.example");
    } else {
        QVERIFY(!f.timer.enabled());
        f.run.proceed();
    }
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
    QTest::newRow("empty page") << QByteArray() << false << true;
    QTest::newRow("marker in capitals") << QByteArray("<b class=\"HGHLTD\">") << false << true;
    QTest::newRow("marker cut short") << QByteArray("hghlt") << false << true;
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
    f.run.start();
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
    f.run.start();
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
    f.run.start();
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
    f.run.start();
    f.run.tick();
    f.run.tick();
    f.run.start();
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
    f.run.start();
    QVERIFY(f.timer.enabled());
    QVERIFY(!f.timer.isTicking());
    QCoreApplication::processEvents();
    QVERIFY(f.fetcher.urls.isEmpty());

    f.view.base = QStringLiteral("1");
    f.view.extra = QStringLiteral("0");
    f.run.start();
    QTRY_COMPARE(f.run.AutoPos(), 3);
    QCOMPARE(f.fetcher.urls.size(), 3);
}

void TestAutoRun::countdown_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("action");
    QTest::addColumn<quint32>("interval"); // for "setInterval"
    QTest::addColumn<bool>("fresh");       // a whole new countdown runs

    QTest::newRow("same interval keeps the countdown") << true << "setInterval" << 5000u << false;
    QTest::newRow("different interval restarts it") << true << "setInterval" << 6000u << true;
    QTest::newRow("restart begins a whole interval anew") << true << "restart" << 0u << true;
    QTest::newRow("restart of a stopped timer starts nothing") << false << "restart" << 0u << false;
}

// Measured on the timer itself: how much of its countdown is left after part
// of it has run.
void TestAutoRun::countdown()
{
    QFETCH(bool, enabled);
    QFETCH(QString, action);
    QFETCH(quint32, interval);
    QFETCH(bool, fresh);

    IntervalTimer timer;
    timer.setInterval(5000);
    timer.setEnabled(enabled);
    QTest::qWait(1000);
    if (action == "restart")
        timer.restart();
    else
        timer.setInterval(interval);
    QCOMPARE(timer.isTicking(), enabled);
    if (!enabled)
        return;
    const int left = timer.remainingTime();
    // A second (or more, on a busy machine) of the first countdown has gone;
    // a coarse timer may end up to 5 % early or late.
    if (fresh)
        QVERIFY2(left >= int(timer.interval() * 95 / 100) - 100, qPrintable(QString::number(left)));
    else
        QVERIFY2(left <= 5000 * 105 / 100 - 1000 + 100, qPrintable(QString::number(left)));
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
    QByteArray fetch(const QByteArray &url) override
    {
        starts << clock.elapsed();
        const auto ended = qScopeGuard([this] { ends << clock.elapsed(); });
        return client.fetch(url);
    }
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
    AutoRun run(links, fetcher, fetcher.client.proxyParams(), timer, view, random);
    QObject::connect(&timer, &IntervalTimer::timeout, &run, &AutoRun::tick);

    run.start();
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

QTEST_GUILESS_MAIN(TestAutoRun)
#include "tst_auto_run.moc"
