// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The automatic run with the real window and the real browser engine: the
// run through the browser view ("Через браузер"), and the captcha that
// stops a run over HTTP and is solved in the view. The engine reaches a
// loopback stand-in for the search service through the application proxy
// (or through the proxy fields, where the run applies them itself); the
// HTTP client reaches it through the proxy fields. With "HTTPS" the engine
// opens a tunnel through that proxy and checks the stand-in's certificate
// as it checks any site's, against a CA the test adds to its own home.
#include "app/browser_page_fetcher.h"
#include "app/labeled_edit.h"
#include "app/start_up.h"
#include "app/unit1.h"
#include "app/web_browser.h"
#include "app/web_engine_arguments.h"
#include "check/auto_run.h"
#include "check/query_url.h"
#include "linklist/link_list.h"
#include "support/form_controls.h"
#include "support/scripted_prompts.h"
#include "support/search_service.h"
#include "support/test_pki.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QNetworkCookie>
#include <QNetworkProxy>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWebEngineCookieStore>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QtTest>

using namespace pelmik;

Q_DECLARE_METATYPE(SearchService::Settings)

namespace
{

const QString Completed = QStringLiteral("Автопроверка завершена!");

// What the user does while the run goes.
enum class UserDoes {
    Nothing,
    SolveCaptcha,    // solves it in the view, then "Продолжить"
    PauseDuringLoad, // "Пауза" while the first load waits, then "Продолжить"
    NextDuringLoad,  // "Далее" of the manual check while the first load waits
    LinkDuringLoad,  // follows a link of the page shown while the first load waits
    // sends the search box of the page shown with Enter while the first load
    // waits
    SearchDuringLoad,
    // nothing, but the engine is slow to hand the run its load's end: the
    // page's own script has taken the view elsewhere before the run reads it
    SlowLoadEnd,
};

// The tests' own certificate authority, trusted by the engine through the
// NSS database of the test's own home, as a user's added CA is.
TestPki *pki = nullptr;

void routeEngineTo(quint16 port)
{
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port));
}

// The real window with the real view, its run fast: 10 ms between entries,
// back-off in steps of 100 ms.
struct Window {
    ScriptedPrompts prompts;
    TForm1 form{&prompts};
    WebBrowser *browser = qobject_cast<WebBrowser *>(controlsOf(form).WebBrowser1);
    BrowserPageFetcher *fetcher = form.findChild<BrowserPageFetcher *>();

    explicit Window(const QList<QByteArray> &entries)
    {
        for (const QByteArray &entry : entries)
            form.links().append(entry);
        controlsOf(form).LabeledEdit1->setText(QStringLiteral("10"));
        controlsOf(form).LabeledEdit6->setText(QStringLiteral("0"));
        form.autoRun().setBackoffStep(100);
        form.autoRun().setCountdownSecond(100);
        form.show();
    }

    void proxyFields(quint16 port, const QByteArray &credentials = {})
    {
        controlsOf(form).CheckBox1->setChecked(true);
        controlsOf(form).LabeledEdit2->setText(QStringLiteral("127.0.0.1"));
        controlsOf(form).LabeledEdit3->setText(QString::number(port));
        if (credentials.isEmpty())
            return;
        const QList<QByteArray> parts = credentials.split(':');
        controlsOf(form).CheckBox2->setChecked(true);
        controlsOf(form).LabeledEdit4->setText(QString::fromLatin1(parts[0]));
        controlsOf(form).LabeledEdit5->setText(QString::fromLatin1(parts[1]));
    }

    QList<bool> marks() const
    {
        QList<bool> result;
        for (qint32 i = 0; i < form.links().count(); ++i)
            result << form.links().isBad(i);
        return result;
    }

    // What a script in the page gives, or an invalid value when the page
    // does not answer within the deadline.
    QVariant evaluate(const QString &script)
    {
        auto result = std::make_shared<std::optional<QVariant>>();
        browser->page()->runJavaScript(script, [result](const QVariant &v) { *result = v; });
        if (!QTest::qWaitFor([&] { return result->has_value(); }, 10000))
            return {};
        return result->value_or(QVariant());
    }

    // The view shows a page at this path, loaded to its end: asked of the
    // document itself, since the view names the address it goes to before
    // the page there has come.
    bool showsLoaded(const QString &path)
    {
        return QTest::qWaitFor(
            [&] {
                return evaluate(QStringLiteral("location.pathname + ' ' + document.readyState"))
                           .toString() == path + QStringLiteral(" complete");
            },
            30000);
    }

    // Label6's text, checked to be what a screen reader is told as well.
    QString entryLabel() const
    {
        QLabel *label = controlsOf(form).Label6;
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(label);
        if (!a || a->text(QAccessible::Name) != label->text())
            return QStringLiteral("(the accessible name differs)");
        return label->text();
    }
};

QByteArray withoutHeader(QByteArray head, const QByteArray &name)
{
    const qsizetype at = head.indexOf("\r\n" + name + ": ");
    if (at >= 0)
        head.remove(at, head.indexOf("\r\n", at + 2) - at);
    return head;
}

} // namespace

Q_DECLARE_METATYPE(UserDoes)

class TestBrowserRun : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void browserRun_data();
    void browserRun();
    void httpsFormThroughTheTunnel();
    void captchaInTheHttpRun_data();
    void captchaInTheHttpRun();
};

void TestBrowserRun::initTestCase()
{
    qRegisterMetaType<SearchService::Settings>();
}

void TestBrowserRun::browserRun_data()
{
    QTest::addColumn<SearchService::Settings>("service");
    QTest::addColumn<QList<QByteArray>>("entries");
    QTest::addColumn<UserDoes>("user");
    // Proxy credentials typed into the proxy fields; none: the fields stay
    // empty and the engine goes through the application proxy the test sets.
    // "https": none, and "HTTPS" ticked.
    QTest::addColumn<QByteArray>("proxyCredentials");
    QTest::addColumn<int>("deadlineMs");
    QTest::addColumn<QList<bool>>("marks");
    QTest::addColumn<QStringList>("errors");

    const QList<QByteArray> two = {"known.example", "gone.example"};
    const QList<QByteArray> one = {"known.example"};
    const auto row = [](const char *name, SearchService::Settings s, QList<QByteArray> entries,
                        QList<bool> marks, QStringList errors = {},
                        UserDoes user = UserDoes::Nothing, QByteArray credentials = {},
                        int deadline = 0) {
        QTest::newRow(name) << s << entries << user << credentials << deadline << marks << errors;
    };
    // The query of "known.example", by scheme and host, as the failure names it.
    const auto known = [](const QByteArray &origin) {
        return QString::fromLatin1(
            origin + "/search/?" +
            MakeQueryUrl("known.example").mid(MakeQueryUrl("known.example").indexOf('?') + 1));
    };
    const QString interrupted = QStringLiteral("Загрузка прервана");
    const QString redirected = QStringLiteral("Поиск перенаправил на ");

    row("marker page and page without", {}, two, {false, true});
    SearchService::Settings s;
    s.toNewPath = true;
    row("/yandsearch followed to /search/", s, two, {false, true});
    s = {};
    s.elsewhere = 2;
    row("load ends elsewhere", s, one, {false},
        QStringList(2,
                    QStringLiteral("Поиск перенаправил на http://yandex.ru/portal?from=search")));
    s = {};
    s.failing = 1;
    row("HTTP error page", s, two, {false, true},
        {QStringLiteral("Страница не загрузилась: HTTP 503")});
    s = {};
    s.resetting = 1;
    row("load failed, the connection reset", s, two, {false, true},
        {QStringLiteral("Страница не загрузилась: net::ERR_CONNECTION_RESET")});
    s = {};
    s.captchaFor = "gone";
    row("captcha solved in the view", s, two, {false, true}, {}, UserDoes::SolveCaptcha);
    s = {};
    s.firstAnswerAfterMs = 3000;
    row("Pause during a slow load", s, two, {false, true}, {}, UserDoes::PauseDuringLoad);
    row("manual Next during a slow load", s, two, {false, true},
        {QStringLiteral("Загрузка прервана")}, UserDoes::NextDuringLoad);
    // The link goes to the results page of the other entry: taken for the
    // run's, it would mark the first entry bad.
    row("link followed in the view during a slow load", s, two, {false, true},
        {QStringLiteral("Загрузка прервана")}, UserDoes::LinkDuringLoad);
    s = {};
    s.silent = 1;
    row("deadline, the service never answers", s, one, {false},
        {QStringLiteral("Socket Error # 10060\r\nConnection timed out.")}, UserDoes::Nothing, {},
        1500);
    s = {};
    s.proxyCredentials = "login:secret";
    row("proxy with Basic credentials", s, two, {false, true}, {}, UserDoes::Nothing,
        s.proxyCredentials);

    // Pages the run did not ask for, each of which would mark the entry: a
    // failure instead, and the entry asked again.
    s = {};
    s.firstAnswerAfterMs = 3000;
    row("search sent from the page shown during the load", s, one, {false}, {interrupted},
        UserDoes::SearchDuringLoad);
    s = {};
    s.scriptedAway = 1;
    row("the page's script navigates after the load's end", s, one, {false}, {interrupted},
        UserDoes::SlowLoadEnd);
    s = {};
    s.emptied = 1;
    row("the document taken away as the load ends", s, one, {false},
        {QStringLiteral("Браузер не отдал страницу: документ закрыт")});
    s = {};
    s.toOtherHost = 1;
    row("redirect to another host", s, one, {false}, {redirected + known("http://search.example")});

    // With "HTTPS", through the tunnel to a service whose certificate the
    // engine checks against the test's CA.
    const auto https = [](const char *name, SearchService::Settings s, QList<QByteArray> entries,
                          QList<bool> marks, QStringList errors = {}) {
        QList<QByteArray> names = SearchService::hosts();
        names << s.otherHost;
        s.tunnel = pki->issue(names);
        QTest::newRow(name) << s << entries << UserDoes::Nothing << QByteArray("https") << 0
                            << marks << errors;
    };
    https("HTTPS: marker page and page without", {}, two, {false, true});
    s = {};
    s.toNewPath = true;
    https("HTTPS: /yandsearch followed to /search/", s, two, {false, true});
    s = {};
    s.toOtherHost = 1000;
    s.otherHost = "ya.ru";
    https("HTTPS: redirect to the service's short host", s, two, {false, true});
    s = {};
    s.toOtherHost = 1;
    https("HTTPS: redirect to another host", s, one, {false},
          {redirected + known("https://search.example")});
    s = {};
    s.toPlain = 1;
    https("HTTPS: a hop to plain HTTP", s, one, {false}, {redirected + known("http://yandex.ru")});
}

void TestBrowserRun::browserRun()
{
    QFETCH(SearchService::Settings, service);
    QFETCH(QList<QByteArray>, entries);
    QFETCH(UserDoes, user);
    QFETCH(QByteArray, proxyCredentials);
    QFETCH(int, deadlineMs);
    QFETCH(QList<bool>, marks);
    QFETCH(QStringList, errors);
    const bool https = proxyCredentials == "https";
    if (https)
        proxyCredentials.clear();

    SearchService search(service);
    // With the proxy fields, the application proxy leads to a service that
    // fails everything: only the proxy the run applies reaches the search.
    SearchService::Settings refusing;
    refusing.failing = 1000;
    SearchService decoy(refusing);
    routeEngineTo(proxyCredentials.isEmpty() ? search.port() : decoy.port());

    Window w(entries);
    QVERIFY(w.browser && w.fetcher);
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    if (!proxyCredentials.isEmpty())
        w.proxyFields(search.port(), proxyCredentials);
    if (deadlineMs > 0)
        w.fetcher->setDeadline(deadlineMs);
    if (user == UserDoes::LinkDuringLoad) {
        w.browser->view()->load(QUrl(QStringLiteral("http://yandex.ru/links")));
        QVERIFY(w.showsLoaded(QStringLiteral("/links")));
    }
    if (user == UserDoes::SearchDuringLoad) {
        w.browser->view()->load(QUrl(QStringLiteral("http://yandex.ru/form")));
        QVERIFY(w.showsLoaded(QStringLiteral("/form")));
    }
    // Whether the script's page had come when the run heard of its load's end.
    bool wentAway = false;
    if (user == UserDoes::SlowLoadEnd) {
        // Connected before the run's own fetch connects: the run hears of
        // its load's end only after the script's load has come and gone.
        QObject::connect(
            w.browser->page(), &QWebEnginePage::loadingChanged, &w.form,
            [&w, &wentAway, held = false](const QWebEngineLoadingInfo &info) mutable {
                if (held || info.status() != QWebEngineLoadingInfo::LoadSucceededStatus)
                    return;
                held = true;
                QWebEnginePage *page = w.browser->page();
                wentAway = QTest::qWaitFor(
                    [page] {
                        return !page->isLoading() &&
                               page->url().toString().contains(QLatin1String("gone.example"));
                    },
                    30000);
            });
    }
    controlsOf(w.form).CheckBox3->setChecked(https);
    controlsOf(w.form).CheckBox4->setChecked(true);
    controlsOf(w.form).Button7->click();

    // The run's load waits in an event loop of its own, inside the test's
    // wait: what the user does during it must come from a timer there.
    QTimer during;
    const auto onFirstQuery = [&](QPushButton *button) {
        QObject::connect(&during, &QTimer::timeout, &w.form, [&, button] {
            if (search.queries().isEmpty())
                return;
            during.stop();
            button->click();
        });
        during.start(20);
        QTRY_VERIFY_WITH_TIMEOUT(!during.isActive(), 30000);
    };
    switch (user) {
    case UserDoes::Nothing:
    case UserDoes::SlowLoadEnd:
        break;
    case UserDoes::SolveCaptcha: {
        QTRY_COMPARE_WITH_TIMEOUT(w.prompts.infos.size(), 1, 30000);
        const QString notice = w.prompts.infos.first();
        QVERIFY2(notice.contains(QStringLiteral("капч")) &&
                     notice.contains(QStringLiteral("Продолжить")),
                 qPrintable(notice));
        QCOMPARE(w.entryLabel(), QStringLiteral("gone.example — нужна капча"));
        QCOMPARE(w.marks(), QList<bool>({false, false}));
        QCOMPARE(w.form.autoRun().AutoPos(), 1);
        QVERIFY(w.form.autoRun().waitingOnCaptcha());
        QVERIFY(w.showsLoaded(QStringLiteral("/showcaptcha")));
        // The page that comes back after the solved captcha is not judged.
        const qsizetype queriesBefore = search.queries().size();
        w.evaluate(QStringLiteral("document.forms[0].rep.value = 'person';"
                                  "document.forms[0].submit(); true"));
        QVERIFY(w.showsLoaded(QStringLiteral("/yandsearch")));
        QCOMPARE(search.queries().size(), queriesBefore + 1);
        QCOMPARE(w.marks(), QList<bool>({false, false}));
        QCOMPARE(w.entryLabel(), QStringLiteral("gone.example — нужна капча"));
        controlsOf(w.form).Button9->click();
        break;
    }
    case UserDoes::PauseDuringLoad:
        onFirstQuery(controlsOf(w.form).Button8);
        // The load was stopped: nothing judged, the entry still the next.
        QTest::qWait(4000);
        QCOMPARE(w.marks(), QList<bool>({false, false}));
        QCOMPARE(w.form.autoRun().AutoPos(), 0);
        QVERIFY(w.prompts.infos.isEmpty());
        controlsOf(w.form).Button9->click();
        break;
    case UserDoes::NextDuringLoad:
        onFirstQuery(controlsOf(w.form).Button1);
        break;
    case UserDoes::LinkDuringLoad:
    case UserDoes::SearchDuringLoad: {
        // A click on the link or the search box where the page still shows,
        // as the view's own input widget gets it; Enter sends the search.
        QWidget *input = w.browser->view()->focusProxy();
        QVERIFY(input);
        QObject::connect(&during, &QTimer::timeout, &w.form, [&] {
            if (search.queries().isEmpty())
                return;
            during.stop();
            QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(100, 100));
            if (user == UserDoes::SearchDuringLoad)
                QTest::keyClick(input, Qt::Key_Return);
        });
        during.start(20);
        QTRY_VERIFY_WITH_TIMEOUT(!during.isActive(), 30000);
        break;
    }
    }

    QTRY_VERIFY_WITH_TIMEOUT(w.prompts.infos.contains(Completed), 60000);
    QCOMPARE(wentAway, user == UserDoes::SlowLoadEnd);
    qInfo().noquote() << QTest::currentDataTag() << "errors:" << w.prompts.errors;
    QCOMPARE(w.marks(), marks);
    QCOMPARE(w.prompts.errors, errors);
    QCOMPARE(w.form.autoRun().AutoPos(), entries.size());
    // The hidden box holds the last page as the engine serialised it, a
    // results page of today's structure, the marker in it or not.
    const QByteArray stored = controlsOf(w.form).RichEdit1->text();
    QVERIFY2(stored.startsWith("<!DOCTYPE html><html><head>") &&
                 (stored.contains("OrganicTitle-Link") || stored.contains("EmptySearchResults")),
             stored.constData());
    QCOMPARE(stored.contains("EmptySearchResults"), marks.last());

    if (service.toNewPath) {
        // Each entry was asked on the old path and shown from the new one.
        const QList<QByteArray> heads = search.queries();
        QCOMPARE(heads.size(), 2 * entries.size());
        // Inside the tunnel the request names only the path.
        const QByteArray origin = https ? "GET " : "GET http://yandex.ru";
        for (qsizetype i = 0; i < heads.size(); ++i)
            QVERIFY2(heads[i].startsWith(
                         origin + (i % 2 ? "/search/?rpt=rad&text=" : "/yandsearch?rpt=rad&text=")),
                     heads[i].constData());
    }
    if (service.elsewhere > 0) {
        // Each retry came no sooner than the back-off allowed.
        const QList<SearchService::Seen> seen = search.seen();
        QList<qint64> at;
        for (const SearchService::Seen &s : seen)
            if (s.head.startsWith("GET http://yandex.ru/yandsearch"))
                at << s.ms;
        QCOMPARE(at.size(), service.elsewhere + 1);
        for (int i = 1; i < at.size(); ++i)
            QVERIFY2(
                at[i] - at[i - 1] >= AutoRun::retryDelay(i, 11, 100) - 5,
                qPrintable(QStringLiteral("retry %1 after %2 ms").arg(i).arg(at[i] - at[i - 1])));
    }
    if (!proxyCredentials.isEmpty()) {
        QVERIFY(decoy.queries().isEmpty());
        // The proxy asked, and each query it let through carried the
        // fields' login and password.
        const QByteArray answer = "\r\nProxy-Authorization: Basic " + proxyCredentials.toBase64();
        const QList<QByteArray> heads = search.queries();
        QVERIFY(!heads.isEmpty());
        QVERIFY2(!heads.first().contains(answer), heads.first().constData());
        qsizetype answered = 0;
        for (const QByteArray &head : heads)
            answered += head.contains(answer);
        QCOMPARE(answered, entries.size());
        // One engine: the manual check now goes through the run's proxy too.
        const qsizetype before = heads.size();
        controlsOf(w.form).Button2->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            search.queries().size() > before && search.queries().last().contains(answer), 30000);
        QVERIFY(decoy.queries().isEmpty());
    }
}

// With "HTTPS" ticked the view loads the query's https form: through a proxy,
// in a tunnel to the service's port 443. A proxy that refuses the tunnel
// makes a failure, never a mark.
void TestBrowserRun::httpsFormThroughTheTunnel()
{
    SearchService search({});
    routeEngineTo(search.port());
    Window w({"gone.example"});
    QVERIFY(w.browser);
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    controlsOf(w.form).CheckBox3->setChecked(true);
    controlsOf(w.form).CheckBox4->setChecked(true);
    controlsOf(w.form).Button7->click();
    QTRY_VERIFY_WITH_TIMEOUT(!w.prompts.errors.isEmpty(), 30000);
    controlsOf(w.form).Button8->click();

    QCOMPARE(w.prompts.errors.first(),
             QStringLiteral("Страница не загрузилась: net::ERR_TUNNEL_CONNECTION_FAILED"));
    QCOMPARE(w.marks(), QList<bool>{false});
    QCOMPARE(w.form.autoRun().AutoPos(), 0);
    const QList<SearchService::Seen> seen = search.seen();
    QVERIFY(!seen.isEmpty());
    QVERIFY2(seen.first().head.startsWith("CONNECT yandex.ru:443 HTTP/1.1\r\n"),
             seen.first().head.constData());
}

void TestBrowserRun::captchaInTheHttpRun_data()
{
    // Whether the cookie comes from the user's own browsing before the run,
    // rather than from the captcha solved while the run waits.
    QTest::addColumn<bool>("cookieOutsideTheWait");
    QTest::newRow("solved while the run waits") << false;
    QTest::newRow("cookie from the user's own browsing") << true;
}

// The second of three entries is redirected to the captcha until the
// request carries the cookie that solving it gives.
void TestBrowserRun::captchaInTheHttpRun()
{
    QFETCH(bool, cookieOutsideTheWait);

    SearchService::Settings settings;
    settings.captchaFor = "second";
    SearchService search(settings);
    routeEngineTo(search.port());
    Window w({"known.example", "second.example", "third.known.example"});
    QVERIFY(w.browser);
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    w.proxyFields(search.port());
    QSignalSpy cookies(w.browser->profile()->cookieStore(), &QWebEngineCookieStore::cookieAdded);

    if (cookieOutsideTheWait) {
        w.browser->navigate("http://yandex.ru/setcookie");
        QVERIFY(w.showsLoaded(QStringLiteral("/setcookie")));
        QTRY_VERIFY_WITH_TIMEOUT(!cookies.isEmpty(), 10000);
    }

    controlsOf(w.form).Button7->click();
    QTRY_COMPARE_WITH_TIMEOUT(w.prompts.infos.size(), 1, 30000);
    // The run stands on the second entry, unjudged, without an error box.
    QCOMPARE(w.entryLabel(), QStringLiteral("second.example — нужна капча"));
    QCOMPARE(w.marks(), QList<bool>({false, false, false}));
    QCOMPARE(w.form.autoRun().AutoPos(), 1);
    QVERIFY(w.prompts.errors.isEmpty());
    QVERIFY(w.showsLoaded(QStringLiteral("/showcaptcha")));

    // The HTTP client's own requests name it in their User-Agent.
    const auto clientQueries = [&] {
        QList<QByteArray> heads;
        for (const QByteArray &head : search.queries())
            if (head.contains("Indy Library"))
                heads << head;
        return heads;
    };
    QCOMPARE(clientQueries().size(), 2);
    const QByteArray before = clientQueries()[1];
    QVERIFY2(!before.contains("\r\nCookie:"), before.constData());
    if (cookieOutsideTheWait)
        return;

    const qsizetype cookiesBefore = cookies.size();
    w.evaluate(QStringLiteral("document.forms[0].rep.value = 'person';"
                              "document.forms[0].submit(); true"));
    QVERIFY(w.showsLoaded(QStringLiteral("/yandsearch")));
    QTRY_VERIFY_WITH_TIMEOUT(cookies.size() > cookiesBefore, 10000);
    // The page that came back is not judged: only "Продолжить" asks again.
    QCOMPARE(clientQueries().size(), 2);
    QCOMPARE(w.marks(), QList<bool>({false, false, false}));

    controlsOf(w.form).Button9->click();
    QTRY_VERIFY_WITH_TIMEOUT(w.prompts.infos.contains(Completed), 30000);
    QCOMPARE(w.prompts.errors, QStringList());
    QCOMPARE(w.marks(), QList<bool>({false, true, false}));
    const QList<QByteArray> heads = clientQueries();
    QCOMPARE(heads.size(), 4);
    const QByteArray after = heads[2];
    QVERIFY2(after.contains(QByteArray("\r\nCookie: ") + SearchService::Cookie + "\r\n"),
             after.constData());
    // Nothing else of the head changed.
    QCOMPARE(withoutHeader(after, "Cookie"), before);

    const QString dump = qEnvironmentVariable("PELMIK_REQUEST_HEADS");
    if (!dump.isEmpty()) {
        QFile file(dump);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("--- before the captcha was solved\n" + before +
                   "--- after the captcha was solved\n" + after);
    }
}

// As the other tests of the real view start it, but first a home of the
// test's own whose NSS database trusts the test's CA: the engine reads it as
// it starts, and a user's own added CA reaches it the same way.
int main(int argc, char *argv[])
{
    TestPki authority;
    pki = &authority;
    QTemporaryDir home;
    const QString nssdb = home.filePath(QStringLiteral(".pki/nssdb"));
    if (!home.isValid() || !QDir().mkpath(nssdb))
        qFatal("no home for the test");
    qputenv("HOME", QFile::encodeName(home.path()));
    const QString db = QStringLiteral("sql:") + nssdb;
    if (QProcess::execute(QStringLiteral("certutil"), {QStringLiteral("-N"), QStringLiteral("-d"),
                                                       db, QStringLiteral("--empty-password")}) !=
            0 ||
        QProcess::execute(QStringLiteral("certutil"),
                          {QStringLiteral("-A"), QStringLiteral("-d"), db, QStringLiteral("-n"),
                           QStringLiteral("Pelmik test CA"), QStringLiteral("-t"),
                           QStringLiteral("C,,"), QStringLiteral("-i"), authority.caFile()}) != 0)
        qFatal("certutil (libnss3-tools) could not trust the test's CA");

    drawBrowserViewInSoftware();
    WebEngineArguments arguments(argc, argv);
    QApplication app(arguments.argc(), arguments.argv());
    TestBrowserRun test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_browser_run.moc"
