// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What goes on the wire for one fetch: the address as sent and the request
// head, byte for byte. Nothing is encoded or decoded: the search service gets
// the entry's bytes as the list holds them.
#pragma once

#include "http/proxy_params.h"

#include <QByteArray>
#include <QtGlobal>

namespace pelmik
{

struct HttpTarget {
    QByteArray host;
    quint16 port = 80;
    QByteArray pathAndQuery; // starts with "/", cut before any "#"
    bool tls = false;        // "https": TLS to the host, 443 unless told
};

// "\" becomes "/", the rest is cut at its first "#". Throws EBadAddress for
// anything but "http://host[:port][rest]" or "https://host[:port][rest]".
HttpTarget prepareAddress(const QByteArray &url);

// The path-and-query without its query: what cookie paths match against.
QByteArray requestPath(const HttpTarget &target);

// The request head, ending with the empty line. The proxy is used exactly
// when proxy.ProxyServer is not empty; a request that goes inside a tunnel
// is given no proxy, so it names none.
QByteArray requestHead(const HttpTarget &target, const ProxyParams &proxy,
                       const QByteArray &cookieHeader);

// The request that asks the proxy for a tunnel to the target's host and
// port: "CONNECT host:port", the same as "Host", and the proxy's credentials
// when it has them. Nothing else of the fetch goes to the proxy.
QByteArray connectHead(const HttpTarget &target, const ProxyParams &proxy);

} // namespace pelmik
