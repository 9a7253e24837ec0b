#include "web_browser.h"

#include "check/browser_address.h"
#include "runtime/errors.h"

#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <unistd.h>

WebBrowser::WebBrowser(QWidget *parent) : BrowserWidget(parent), m_view(new QWebEngineView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);
}

void WebBrowser::navigate(const QByteArray &url)
{
    // A refused address leaves the view on the page it shows.
    const QUrl target = browserUrl(url);
    const QString refusal = browserRefusal(target);
    if (!refusal.isEmpty())
        throw Exception(refusal);
    m_view->load(target);
}

void prepareWebEngineEnvironment()
{
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}
