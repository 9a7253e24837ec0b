// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The browser view's place in the window. The real one embeds Qt WebEngine;
// tests can put a scripted one in its place.
#pragma once

#include "check/browser_view.h"

#include <QWidget>
#include <functional>

namespace pelmik
{

class BrowserWidget : public QWidget, public BrowserView
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Whether the view shows, or is loading, the page at this address.
    virtual bool shows(const QByteArray &address) const
    {
        Q_UNUSED(address);
        return false;
    }

signals:
    // A widget inside the view that takes the focus has been made, at the end
    // of the window's focus chain; the window lays its tab order again.
    void focusWidgetAdded();
};

using BrowserFactory = std::function<BrowserWidget *(QWidget *parent)>;

} // namespace pelmik
