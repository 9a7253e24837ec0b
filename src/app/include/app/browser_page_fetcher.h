// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The automatic run's second way to fetch a page: through the browser view's
// engine, which follows the service's redirects, runs its scripts and keeps
// its cookies as a browser does. The tick waits for the load in an event loop
// of its own, so the window stays live meanwhile: "Пауза" stops the load
// (cancel()), and the manual check's "Начать" or "Далее", or a link the user
// follows in the view, takes the view away from it; each ends the fetch as a
// failure, never as a page.
//
// Once the fetch has issued its load, the view is its own: that load ending
// as stopped or aborted, or any load beginning after it (a search the user
// sends from the page shown, a page's script or form), ends the fetch as a
// failure, for the page that came then was not asked for. A server's
// redirect continues the load and begins none. The page is read only when
// the document serialised is the one the load ended on, with no load begun
// since. Every wait of the fetch ends when the program is ending, as a
// failure.
//
// Only a page on one of the service's results paths, on one of its hosts,
// counts, and with a query asked over HTTPS only one that came over HTTPS;
// a captcha, by its address or by its form, throws CaptchaRequired with the
// address the load ended on.
#pragma once

#include "http/http_client.h"
#include "http/page_fetcher.h"
#include "http/proxy_params.h"

#include <QObject>
#include <memory>

class QAuthenticator;
class QUrl;

namespace pelmik
{

class WebBrowser;

class BrowserPageFetcher : public QObject, public PageFetcher
{
    Q_OBJECT
public:
    explicit BrowserPageFetcher(WebBrowser &browser, QObject *parent = nullptr);
    ~BrowserPageFetcher() override;

    // Loads url in the view and gives the page's HTML as the engine
    // serialises the document, in UTF-8. With a proxy, the whole engine goes
    // through it from here on: the manual check in the view too.
    QByteArray fetch(const QByteArray &url, const ProxyParams &proxy) override;
    QByteArray pageAddress() const override { return m_pageAddress; }
    void cancel() override;

    // The whole fetch, load and serialisation, ends this long after it began;
    // tests shorten it.
    void setDeadline(int ms) { m_deadlineMs = ms; }
    // The view's engine goes through this proxy from here on, answering its
    // login with the proxy's own fields, as for a fetch; nothing changes
    // without a proxy.
    void useProxy(const ProxyParams &proxy);
    int deadline() const { return m_deadlineMs; }

private:
    struct Wait;
    void applyProxy(const ProxyParams &proxy, Wait &wait);
    void announceProxy(Wait &wait);
    void answerProxy(const QUrl &requestUrl, QAuthenticator *authenticator,
                     const QString &proxyHost);
    void settle(Wait &wait);
    // Runs the wait's loop until it ends; throws when it ended otherwise
    // than by the step it waited for.
    void await(Wait &wait);

    WebBrowser &m_browser;
    QByteArray m_pageAddress;
    // The fetch under way, if any.
    std::shared_ptr<Wait> m_wait;
    int m_deadlineMs = HttpClient::DefaultFetchDeadlineMs;
    // The proxy the engine was last sent through, with its credentials.
    ProxyParams m_proxy;
};

} // namespace pelmik
