// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the automatic run needs of the HTTP client: the page at an address,
// reached directly or through the proxy the run applied at its start, or an
// Exception whose message says why not.
#pragma once

#include "http/proxy_params.h"

#include <QByteArray>

namespace pelmik
{

class PageFetcher
{
public:
    virtual ~PageFetcher() = default;
    virtual QByteArray fetch(const QByteArray &url, const ProxyParams &proxy) = 0;
    // Where the page of the last fetch that succeeded came from, after the
    // redirects the fetch followed: what its relative links are resolved
    // against. Empty when it is the address asked for.
    virtual QByteArray pageAddress() const { return {}; }
    // Asks a fetch that is under way to end at once. Only a fetch that lets
    // events through while it waits (the browser view's) can be reached: it
    // then throws. The HTTP client blocks the thread, so nothing can call this
    // during its fetch.
    virtual void cancel() {}
};

} // namespace pelmik
