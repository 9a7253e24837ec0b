// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the manual check needs of the embedded browser view: one operation,
// navigate to an address. It returns once the view has accepted the request;
// a refused navigation throws an Exception with the view's description.
#pragma once

#include <QByteArray>

namespace pelmik
{

class BrowserView
{
public:
    virtual ~BrowserView() = default;
    virtual void navigate(const QByteArray &url) = 0;
};

} // namespace pelmik
