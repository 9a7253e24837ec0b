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
};

} // namespace pelmik
