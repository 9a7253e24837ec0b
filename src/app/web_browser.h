// WebBrowser1: the manual check's embedded browser view on Qt WebEngine. It
// shows nothing until the first navigation; pages that fail to load are shown
// by the view itself.
#pragma once

#include "browser_widget.h"

#include <vector>

class QWebEngineProfile;
class QWebEngineView;

class WebBrowser : public BrowserWidget
{
    Q_OBJECT
public:
    explicit WebBrowser(QWidget *parent = nullptr);
    ~WebBrowser() override;

    // The 8-bit address becomes browserUrl(url) and is handed to the view as
    // a plain GET navigation. An address the view cannot take, one too long
    // for it included, throws Exception with its description and navigates
    // nothing.
    void navigate(const QByteArray &url) override;

    QWebEngineView *view() const { return m_view; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Off the record: nothing of a visit is kept once the program ends.
    QWebEngineProfile *m_profile;
    QWebEngineView *m_view;
};

// Chromium refuses to run as root with its sandbox on. The program's own
// argument list, as QApplication is to get it: the engine's part after
// "--webEngineArgs" turns the sandbox off for a root user only. Unlike an
// environment variable, it does not reach the processes the program starts,
// such as the desktop's browser that a link label opens. Only when the user
// has given the engine switches in QTWEBENGINE_CHROMIUM_FLAGS, which then
// replace the argument list, does the switch join them there.
class WebEngineArguments
{
public:
    WebEngineArguments(int argc, char **argv);
    WebEngineArguments(const WebEngineArguments &) = delete;
    WebEngineArguments &operator=(const WebEngineArguments &) = delete;

    // QApplication keeps both; this object must outlive it.
    int &argc() { return m_argc; }
    char **argv() { return m_argv.data(); }

private:
    std::vector<char *> m_argv;
    int m_argc;
};
