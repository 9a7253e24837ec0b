#include "web_browser.h"

#include "check/browser_address.h"
#include "runtime/errors.h"

#include <QChildEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <algorithm>
#include <unistd.h>

WebBrowser::WebBrowser(QWidget *parent)
    : BrowserWidget(parent), m_profile(new QWebEngineProfile(this)),
      m_view(new QWebEngineView(this))
{
    m_view->setPage(new QWebEnginePage(m_profile, m_view));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);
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

void WebBrowser::navigate(const QByteArray &url)
{
    // A refused address leaves the view on the page it shows. An over-long
    // one is told from its bytes, before anything is built of it.
    const QString tooLong = lengthRefusal(browserAddressLength(url));
    if (!tooLong.isEmpty())
        throw Exception(tooLong);
    const QUrl target = browserUrl(url);
    const QString refusal = browserRefusal(target);
    if (!refusal.isEmpty())
        throw Exception(refusal);
    m_view->load(target);
}

WebEngineArguments::WebEngineArguments(int argc, char **argv) : m_argv(argv, argv + argc)
{
    static char separator[] = "--webEngineArgs";
    static char noSandbox[] = "--no-sandbox";
    if (geteuid() == 0) {
        // The engine takes its switches from QTWEBENGINE_CHROMIUM_FLAGS when
        // that is set, and ignores the argument list then.
        const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.isEmpty()) {
            if (!flags.split(' ').contains(noSandbox))
                qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + ' ' + noSandbox);
        } else {
            if (std::find_if(m_argv.begin(), m_argv.end(), [](const char *a) {
                    return qstrcmp(a, separator) == 0;
                }) == m_argv.end())
                m_argv.push_back(separator);
            m_argv.push_back(noSandbox);
        }
    }
    m_argc = int(m_argv.size());
    m_argv.push_back(nullptr);
}
