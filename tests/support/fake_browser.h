// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A stand-in for the browser view where a test needs the window but not
// Chromium: it records the addresses it is sent to and shows nothing.
#pragma once

#include "app/browser_widget.h"

#include <QByteArray>
#include <QList>

namespace pelmik
{

class FakeBrowser : public BrowserWidget
{
public:
    using BrowserWidget::BrowserWidget;
    void navigate(const QByteArray &url) override { visited << url; }
    QList<QByteArray> visited;
};

} // namespace pelmik
