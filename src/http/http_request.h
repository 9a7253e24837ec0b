// What goes on the wire for one fetch: the address as sent and the request
// head, byte for byte. Nothing is encoded or decoded: the search service gets
// the entry's bytes as the list holds them.
#pragma once

#include "http/proxy_params.h"

#include <QByteArray>
#include <QtGlobal>

struct HttpTarget {
    QByteArray host;
    quint16 port = 80;
    QByteArray pathAndQuery; // starts with "/", cut before any "#"
};

// "\" becomes "/", the rest is cut at its first "#". Throws EBadAddress for
// anything but "http://host[:port][rest]".
HttpTarget prepareAddress(const QByteArray &url);

// The path-and-query without its query: what cookie paths match against.
QByteArray requestPath(const HttpTarget &target);

// The request head, ending with the empty line. The proxy is used exactly
// when proxy.ProxyServer is not empty.
QByteArray requestHead(const HttpTarget &target, const ProxyParams &proxy,
                       const QByteArray &cookieHeader);
