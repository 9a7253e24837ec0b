// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the manual check needs of the embedded browser view: navigate to an
// address, which returns once the view has accepted the request (a refused
// navigation throws an Exception with the view's description); and a count
// that tells whether the view has gone to another page since.
#pragma once

#include <QByteArray>

namespace pelmik
{

class BrowserView
{
public:
    virtual ~BrowserView() = default;
    virtual void navigate(const QByteArray &url) = 0;
    // The navigations the view has begun so far: navigate()'s, counted at
    // once, and those begun in the view (a link, a form, a page's script,
    // Back or Forward, the automatic run's loads). A server's redirect is
    // part of the navigation it answers.
    virtual quint64 pagesBegun() const { return 0; }
};

} // namespace pelmik
