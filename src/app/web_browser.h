// WebBrowser1: the manual check's embedded browser view on Qt WebEngine. It
// shows nothing until the first navigation; pages that fail to load are shown
// by the view itself.
#pragma once

#include "browser_widget.h"

class QWebEngineProfile;
class QWebEngineView;

class WebBrowser : public BrowserWidget
{
    Q_OBJECT
public:
    explicit WebBrowser(QWidget *parent = nullptr);
    ~WebBrowser() override;

    // The 8-bit address is widened with the locale's code page and handed to
    // the view as a plain GET navigation. An address the view cannot take
    // throws Exception with its description.
    void navigate(const QByteArray &url) override;

    QWebEngineView *view() const { return m_view; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Off the record: nothing of a visit is kept once the program ends.
    QWebEngineProfile *m_profile;
    QWebEngineView *m_view;
};

// Chromium refuses to run as root with its sandbox on; turn it off for this
// process only, and only then. Call before QApplication is created.
void prepareWebEngineEnvironment();
