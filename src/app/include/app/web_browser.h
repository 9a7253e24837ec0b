// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// WebBrowser1: the manual check's embedded browser view on Qt WebEngine. It
// shows nothing until the first navigation; pages that fail to load are shown
// by the view itself.
#pragma once

#include "app/browser_widget.h"

#include <QWebEnginePage>

class QUrl;
class QWebEngineProfile;
class QWebEngineView;

namespace pelmik
{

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
    bool shows(const QByteArray &address) const override;
    quint64 pagesBegun() const override { return m_pagesBegun; }
    // The page tells of each main-frame navigation request; typed is a load
    // of the program's own.
    void countNavigation(bool typed);

    // What navigate() hands the view for url; throws as navigate() does.
    static QUrl target(const QByteArray &url);

    QWebEngineView *view() const { return m_view; }
    QWebEnginePage *page() const;
    QWebEngineProfile *profile() const { return m_profile; }

signals:
    // The view is about to go to another page that the user asked for: by
    // the manual check, or in the view itself (a link, Back or Forward, a
    // reload).
    void navigating();
    // The view's main frame is about to ask for a document: each load, the
    // program's own, the user's and a page's, and each redirect of one, as
    // the engine names it.
    void documentRequested(const QUrl &url, QWebEnginePage::NavigationType type);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Off the record: nothing of a visit is kept once the program ends.
    QWebEngineProfile *m_profile;
    QWebEngineView *m_view;
    quint64 m_pagesBegun = 0;
    // Loads navigate() has counted whose request the page has not yet told.
    int m_ownLoadsPending = 0;
};

} // namespace pelmik
