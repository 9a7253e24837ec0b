// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/web_browser.h"

#include "check/browser_address.h"
#include "runtime/errors.h"

#include <QChildEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace pelmik
{

namespace
{

// The view's page, which tells of each navigation the user starts in it: a
// link followed, Back or Forward, a reload. A load of the program's own, a
// redirect or a page's script changing its location is not one; nor is a
// form sent, which a page's script may do by itself as it loads.
class UserNavigationPage : public QWebEnginePage
{
public:
    UserNavigationPage(QWebEngineProfile *profile, WebBrowser *browser, QObject *parent)
        : QWebEnginePage(profile, parent), m_browser(browser)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (isMainFrame && type != NavigationTypeRedirect)
            m_browser->countNavigation(type == NavigationTypeTyped);
        if (isMainFrame && (type == NavigationTypeLinkClicked ||
                            type == NavigationTypeBackForward || type == NavigationTypeReload))
            emit m_browser->navigating();
        if (isMainFrame)
            emit m_browser->documentRequested(url, type);
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }

private:
    WebBrowser *m_browser;
};

} // namespace

WebBrowser::WebBrowser(QWidget *parent)
    : BrowserWidget(parent), m_profile(new QWebEngineProfile(this)),
      m_view(new QWebEngineView(this))
{
    m_view->setPage(new UserNavigationPage(m_profile, this, m_view));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);
    // Screen readers pass through the view on the way to the page.
    m_view->setAccessibleName(QStringLiteral("Страница поиска"));
    m_view->installEventFilter(this);
}

WebBrowser::~WebBrowser()
{
    // The page must go before its profile, which is destroyed after this.
    delete m_view;
}

bool WebBrowser::eventFilter(QObject *watched, QEvent *event)
{
    // Told once the new widget is complete, not from inside its constructor.
    if (watched == m_view && event->type() == QEvent::ChildAdded &&
        static_cast<QChildEvent *>(event)->child()->isWidgetType())
        QMetaObject::invokeMethod(this, &BrowserWidget::focusWidgetAdded, Qt::QueuedConnection);
    return BrowserWidget::eventFilter(watched, event);
}

QWebEnginePage *WebBrowser::page() const
{
    return m_view->page();
}

QUrl WebBrowser::target(const QByteArray &url)
{
    // An over-long address is told from its bytes, before anything is built
    // of it.
    const QString tooLong = lengthRefusal(browserAddressLength(url));
    if (!tooLong.isEmpty())
        throw Exception(tooLong);
    QUrl target = browserUrl(url);
    const QString refusal = browserRefusal(target);
    if (!refusal.isEmpty())
        throw Exception(refusal);
    return target;
}

bool WebBrowser::shows(const QByteArray &address) const
{
    return !m_view->url().isEmpty() && m_view->url() == browserUrl(address);
}

// Counted at navigate() already, so that what the view shows is known to
// have changed from the moment the load is asked for.
void WebBrowser::countNavigation(bool typed)
{
    if (typed && m_ownLoadsPending > 0)
        --m_ownLoadsPending;
    else
        ++m_pagesBegun;
}

void WebBrowser::navigate(const QByteArray &url)
{
    // A refused address leaves the view on the page it shows.
    const QUrl to = target(url);
    ++m_pagesBegun;
    ++m_ownLoadsPending;
    emit navigating();
    m_view->load(to);
}

} // namespace pelmik
