// WebBrowser1: the manual check's embedded browser view on Qt WebEngine. It
// shows nothing until the first navigation; pages that fail to load are shown
// by the view itself.
#pragma once

#include "browser_widget.h"

class QWebEngineView;

class WebBrowser : public BrowserWidget
{
    Q_OBJECT
public:
    explicit WebBrowser(QWidget *parent = nullptr);

    // The 8-bit address becomes browserUrl(url) and is handed to the view as
    // a plain GET navigation. An address the view cannot take, one too long
    // for it included, throws Exception with its description and navigates
    // nothing.
    void navigate(const QByteArray &url) override;

    QWebEngineView *view() const { return m_view; }

private:
    QWebEngineView *m_view;
};

// Chromium refuses to run as root with its sandbox on; turn it off for this
// process only, and only then. Call before QApplication is created.
void prepareWebEngineEnvironment();
