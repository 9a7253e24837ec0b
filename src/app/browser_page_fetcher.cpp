// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/browser_page_fetcher.h"

#include "app/web_browser.h"
#include "check/captcha.h"
#include "http/http_errors.h"
#include "runtime/display_text.h"
#include "runtime/errors.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <optional>
#include <utility>

namespace pelmik
{

namespace
{

const QString Interrupted = QStringLiteral("Загрузка прервана");
const QString NotLoaded = QStringLiteral("Страница не загрузилась: ");
const QString Redirected = QStringLiteral("Поиск перенаправил на ");
const QString EmptyDocument = QStringLiteral("Браузер не отдал страницу: документ закрыт");

// How long a change of proxy waits for the engine to take it.
constexpr int AnnounceWaitMs = 3000;
constexpr int SettleMs = 200;

// The engine's end of a load that another took the place of (net::ERR_ABORTED).
bool isAborted(const QWebEngineLoadingInfo &info)
{
    return info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain &&
           info.errorCode() == -3;
}

// Whether the view's address is still that of the document the load ended
// on. Its query and fragment may differ: a results page's own script may
// rewrite them in place, which loads nothing.
bool sameDocumentAddress(const QUrl &shown, const QUrl &loaded)
{
    const auto document = QUrl::RemoveQuery | QUrl::RemoveFragment;
    return shown.adjusted(document) == loaded.adjusted(document);
}

} // namespace

// One fetch's state. The engine answers toHtml() whenever it is done, maybe
// after the fetch gave up: the callback holds this, not the fetch's stack.
struct BrowserPageFetcher::Wait {
    enum class End { None, Done, Cancelled, Interrupted, TimedOut, Quitting };

    QEventLoop loop;
    End end = End::None;
    // A step of the fetch's own woke the loop; anything else that ends it
    // is the program ending.
    bool woken = false;
    // The fetch's load has been asked for, has begun, and has ended as a
    // success or a failure.
    bool requested = false;
    bool started = false;
    bool ended = false;
    bool loaded = false;
    QUrl finalAddress;
    QString failure;
    std::optional<QString> html;

    void finish(End how)
    {
        if (end != End::None)
            return;
        end = how;
        loop.quit();
    }

    void wake()
    {
        woken = true;
        loop.quit();
    }

    // Runs the loop until a step of the fetch wakes it or the fetch ends.
    // Once the program is ending, every event loop returns at once, and
    // would do so for ever: that ends the fetch instead.
    void spin()
    {
        if (end != End::None)
            return;
        if (!woken) {
            if (QCoreApplication::closingDown())
                finish(End::Quitting);
            else
                loop.exec();
            if (!woken)
                finish(End::Quitting);
        }
        woken = false;
    }
};

BrowserPageFetcher::BrowserPageFetcher(WebBrowser &browser, QObject *parent)
    : QObject(parent), m_browser(browser)
{
    connect(browser.page(), &QWebEnginePage::proxyAuthenticationRequired, this,
            &BrowserPageFetcher::answerProxy);
}

BrowserPageFetcher::~BrowserPageFetcher()
{
    cancel();
}

void BrowserPageFetcher::cancel()
{
    if (m_wait)
        m_wait->finish(Wait::End::Cancelled);
}

// The engine has one proxy for the whole program: Qt's application proxy.
// The HTTP client's proxy, once applied, stays for the program's run; so
// does the engine's, and the manual check goes through it as well.
void BrowserPageFetcher::applyProxy(const ProxyParams &proxy, Wait &wait)
{
    m_proxy = proxy;
    if (proxy.ProxyServer.isEmpty())
        return;
    const QNetworkProxy wanted(QNetworkProxy::HttpProxy, QString::fromUtf8(proxy.ProxyServer),
                               checkedProxyPort(proxy.ProxyPort));
    if (QNetworkProxy::applicationProxy() == wanted)
        return;
    QNetworkProxy::setApplicationProxy(wanted);
    announceProxy(wait);
}

void BrowserPageFetcher::useProxy(const ProxyParams &proxy)
{
    // Not a fetch: the announcement's own bound ends the wait.
    Wait wait;
    applyProxy(proxy, wait);
}

// The engine looks at the application proxy only when a request asks which
// proxy to use, and the answer counts from the requests after it on: the
// first load after a change would still go the old way, the query uncovered.
// So a request of no interest asks first, to a loopback listener of this
// fetcher's own, which the engine reaches without a proxy; once it has come,
// the new proxy is given a moment to reach the engine's network service.
void BrowserPageFetcher::announceProxy(Wait &wait)
{
    QTcpServer listener;
    listener.setProxy(QNetworkProxy::NoProxy);
    if (!listener.listen(QHostAddress::LocalHost))
        return;
    QWebEnginePage asker(m_browser.profile());
    // The fetch's own loop: "Пауза", the manual check and the deadline end
    // this wait as they end the load's.
    QTimer enough;
    enough.setSingleShot(true);
    connect(&enough, &QTimer::timeout, &listener, [&wait] { wait.wake(); });
    connect(&listener, &QTcpServer::newConnection, &enough, [&enough] { enough.start(SettleMs); });
    enough.start(AnnounceWaitMs);
    asker.load(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(listener.serverPort())));
    while (enough.isActive() && wait.end == Wait::End::None)
        wait.spin();
}

// Only the proxy the run applied is answered, and only with its own fields;
// a site asking for credentials is left to fail.
void BrowserPageFetcher::answerProxy(const QUrl &requestUrl, QAuthenticator *authenticator,
                                     const QString &proxyHost)
{
    Q_UNUSED(requestUrl);
    if (!m_proxy.BasicAuthentication || m_proxy.ProxyServer.isEmpty() ||
        proxyHost.compare(QString::fromUtf8(m_proxy.ProxyServer), Qt::CaseInsensitive) != 0)
        return;
    authenticator->setUser(displayText(m_proxy.ProxyUsername));
    authenticator->setPassword(displayText(m_proxy.ProxyPassword));
}

// A load the view still has under way (the manual check's, or the last
// fetch's, stopped but not yet told so) is stopped, and its end waited for,
// before this fetch's load begins. Its end may otherwise come after the new
// load has begun, a success like any other: another entry's page taken for
// this one's, and a verdict on the wrong entry.
void BrowserPageFetcher::settle(Wait &wait)
{
    QWebEnginePage *page = m_browser.page();
    if (!page->isLoading())
        return;
    QObject listening;
    connect(page, &QWebEnginePage::loadingChanged, &listening, [&wait, page] {
        if (!page->isLoading())
            wait.wake();
    });
    page->triggerAction(QWebEnginePage::Stop);
    while (page->isLoading() && wait.end == Wait::End::None)
        wait.spin();
    if (wait.end != Wait::End::None)
        await(wait);
}

void BrowserPageFetcher::await(Wait &wait)
{
    while (wait.end == Wait::End::None)
        wait.spin();
    const Wait::End end = std::exchange(wait.end, Wait::End::None);
    switch (end) {
    case Wait::End::Done:
        return;
    case Wait::End::Interrupted:
        // The view is on its way to the page the user asked for: left alone.
        throw Exception(Interrupted);
    case Wait::End::TimedOut:
        m_browser.page()->triggerAction(QWebEnginePage::Stop);
        throw ESocketError::timedOut();
    case Wait::End::Cancelled:
    case Wait::End::Quitting:
    case Wait::End::None:
        m_browser.page()->triggerAction(QWebEnginePage::Stop);
        throw Exception(Interrupted);
    }
}

QByteArray BrowserPageFetcher::fetch(const QByteArray &url, const ProxyParams &proxy)
{
    // Only a tick fetches, and ticks do not nest.
    if (m_wait)
        throw Exception(Interrupted);
    const QUrl target = WebBrowser::target(url);
    m_pageAddress.clear();

    QWebEnginePage *page = m_browser.page();
    const auto wait = std::make_shared<Wait>();
    m_wait = wait;
    QObject listening;
    const auto done = qScopeGuard([this] { m_wait.reset(); });
    connect(&m_browser, &WebBrowser::navigating, &listening,
            [w = wait.get()] { w->finish(Wait::End::Interrupted); });
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    connect(&deadline, &QTimer::timeout, &listening,
            [w = wait.get()] { w->finish(Wait::End::TimedOut); });
    deadline.start(m_deadlineMs);

    applyProxy(proxy, *wait);
    if (wait->end != Wait::End::None)
        await(*wait);
    settle(*wait);

    // From here on the view's loads are this fetch's: its own, which a
    // server's redirect continues, and nothing else. Any other load (a
    // search the user sends from the page shown, a page's script or form)
    // ends the fetch, for the page that comes then is not the one asked for.
    // The engine names each document its main frame asks for; it may tell
    // of a load that takes another's place without an end of the one it
    // replaced, or a start of its own.
    connect(&m_browser, &WebBrowser::documentRequested, &listening,
            [w = wait.get()](const QUrl &, QWebEnginePage::NavigationType type) {
                if (type == QWebEnginePage::NavigationTypeRedirect && w->requested)
                    return;
                if (!std::exchange(w->requested, true) &&
                    type == QWebEnginePage::NavigationTypeTyped)
                    return;
                w->finish(Wait::End::Interrupted);
            });
    // What the engine does tell: a load ending as stopped or aborted, or a
    // second one beginning.
    connect(page, &QWebEnginePage::loadingChanged, &listening,
            [w = wait.get()](const QWebEngineLoadingInfo &info) {
                if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
                    if (std::exchange(w->started, true))
                        w->finish(Wait::End::Interrupted);
                    return;
                }
                if (w->ended || info.status() == QWebEngineLoadingInfo::LoadStoppedStatus ||
                    isAborted(info)) {
                    w->finish(Wait::End::Interrupted);
                    return;
                }
                w->ended = true;
                w->finalAddress = info.url();
                w->loaded = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
                if (!w->loaded) {
                    if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain)
                        w->failure = QStringLiteral("HTTP %1").arg(info.errorCode());
                    else if (!info.errorString().isEmpty())
                        w->failure = info.errorString();
                    else
                        w->failure = QStringLiteral("код %1").arg(info.errorCode());
                }
                w->finish(Wait::End::Done);
            });

    page->load(target);
    await(*wait);

    // Only the service's own hosts answer for it, and a query asked over TLS
    // is answered over TLS: a plain hop on the way could have been forged by
    // anyone on the path.
    const QUrl &endedAt = wait->finalAddress;
    if (!isServiceHost(endedAt) ||
        (target.scheme() == QLatin1String("https") && endedAt.scheme() != QLatin1String("https")))
        throw Exception(Redirected + clippedDisplayText(endedAt.toEncoded()));
    // A captcha is told by where the load ended, whether or not its page
    // came: the view shows it either way.
    if (isCaptchaAddress(endedAt))
        throw CaptchaRequired(endedAt.toEncoded());
    if (!wait->loaded)
        throw Exception(NotLoaded + wait->failure);

    page->toHtml([wait](const QString &html) {
        wait->html = html;
        wait->finish(Wait::End::Done);
    });
    await(*wait);
    // The engine tells of a load's start only from the event loop, after it
    // has begun: one begun before the document was serialised shows in the
    // page's state and its address, and the document may be the new one.
    if (page->isLoading() || !sameDocumentAddress(page->url(), endedAt))
        throw Exception(Interrupted);
    const QByteArray html = wait->html.value_or(QString()).toUtf8();
    // The engine serialises a document that is gone as nothing at all: no
    // answer of the service's, and no word on the entry.
    if (html.isEmpty())
        throw Exception(EmptyDocument);

    if (isCaptchaPage(html))
        throw CaptchaRequired(endedAt.toEncoded());
    if (!isResultsPath(endedAt.path(QUrl::FullyEncoded).toUtf8()))
        throw Exception(Redirected + clippedDisplayText(endedAt.toEncoded()));
    m_pageAddress = endedAt.toEncoded();
    return html;
}

} // namespace pelmik
