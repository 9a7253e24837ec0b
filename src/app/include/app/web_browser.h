// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// WebBrowser1: the manual check's embedded browser view on Qt WebEngine. It
// shows nothing until the first navigation; pages that fail to load are shown
// by the view itself.
#pragma once

#include "app/browser_widget.h"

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

    QWebEngineView *view() const { return m_view; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Off the record: nothing of a visit is kept once the program ends.
    QWebEngineProfile *m_profile;
    QWebEngineView *m_view;
};

} // namespace pelmik
