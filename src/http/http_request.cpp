// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "http/http_request.h"

#include "http/http_errors.h"
#include "runtime/display_text.h"

namespace pelmik
{

// Splits an address into host, port, TLS flag and path, and writes the request heads from those
// parts. The result of prepareAddress feeds the other functions, which rely on its path starting
// with a slash. A plain fetch needs requestHead alone; a tunnel through a proxy takes connectHead
// first, then requestHead with an empty proxy so that the inner request has the direct form.
HttpTarget prepareAddress(const QByteArray &url)
{
    // Works on a copy, so the error messages quote the address as it was given.
    QByteArray a = url;
    a.replace('\\', '/');

    const qsizetype schemeEnd = a.indexOf("://");
    // An address without "://" gets an empty scheme and fails the check below, so hostStart is
    // only computed from a real position.
    const QByteArray scheme = schemeEnd < 0 ? QByteArray() : a.left(schemeEnd).toLower();
    if (scheme != "http" && scheme != "https")
        throw EBadAddress(QStringLiteral("Unsupported address: %1").arg(displayText(url)));

    const qsizetype hostStart = schemeEnd + 3;
    qsizetype hostEnd = hostStart;
    while (hostEnd < a.size() && a[hostEnd] != '/' && a[hostEnd] != '?' && a[hostEnd] != '#')
        ++hostEnd;
    QByteArray hostPort = a.mid(hostStart, hostEnd - hostStart);
    QByteArray rest = a.mid(hostEnd);

    HttpTarget t;
    t.tls = scheme == "https";
    t.port = t.tls ? 443 : 80;
    const qsizetype colon = hostPort.lastIndexOf(':');
    if (colon >= 0) {
        const QByteArray portText = hostPort.mid(colon + 1);
        hostPort.truncate(colon);
        // A bare colon, as in "host:", keeps the scheme's default port.
        if (!portText.isEmpty()) {
            bool ok = false;
            const uint port = portText.toUInt(&ok);
            // Checked apart from toUInt, so that "+80" is refused whatever the conversion makes of
            // it.
            bool digitsOnly = true;
            for (char c : portText)
                digitsOnly = digitsOnly && c >= '0' && c <= '9';
            // The range is tested before the cast to 16 bits, which would turn 65536 into 0.
            if (!ok || !digitsOnly || port > 65535)
                throw EBadAddress(
                    QStringLiteral("Invalid port in address: %1").arg(displayText(url)));
            t.port = quint16(port);
        }
    }
    if (hostPort.isEmpty())
        throw EBadAddress(QStringLiteral("No host in address: %1").arg(displayText(url)));
    t.host = hostPort;

    const qsizetype hash = rest.indexOf('#');
    if (hash >= 0)
        rest.truncate(hash);
    // "?q=1" becomes "/?q=1" and an empty rest becomes "/".
    if (rest.isEmpty() || rest[0] != '/')
        rest.prepend('/');
    t.pathAndQuery = rest;
    return t;
}

QByteArray requestPath(const HttpTarget &target)
{
    const qsizetype q = target.pathAndQuery.indexOf('?');
    return q < 0 ? target.pathAndQuery : target.pathAndQuery.left(q);
}

static QByteArray basicCredentials(const ProxyParams &proxy)
{
    return "Basic " + (proxy.ProxyUsername + ':' + proxy.ProxyPassword).toBase64();
}

static void addHeader(QByteArray &head, const char *name, const QByteArray &value)
{
    // Every header stays on one line, however long: folded lines are
    // forbidden to senders and proxies mangle a folded Proxy-Authorization.
    if (value.isEmpty())
        return;
    // Only reached with a value, which is how requestHead leaves out "Cookie" when there are none.
    head += name;
    head += ": ";
    head += value;
    head += "\r\n";
}

QByteArray requestHead(const HttpTarget &target, const ProxyParams &proxy,
                       const QByteArray &cookieHeader)
{
    const bool viaProxy = !proxy.ProxyServer.isEmpty();
    QByteArray head;
    head.reserve(256 + target.pathAndQuery.size() + cookieHeader.size());
    head += "GET ";
    if (viaProxy)
        head += "http://" + target.host + ':' + QByteArray::number(target.port);
    head += target.pathAndQuery;
    head += " HTTP/1.1\r\n";

    QByteArray host = target.host;
    // The default depends on the scheme: 443 is left out with TLS but written without it.
    if (target.port != (target.tls ? 443 : 80))
        host += ':' + QByteArray::number(target.port);
    addHeader(head, "Content-Type", "text/html");
    addHeader(head, "Host", host);
    addHeader(head, "Accept", "text/html, */*");
    addHeader(head, "User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
    // Without a proxy the credentials stay out, so the web server does not receive them.
    if (viaProxy && proxy.BasicAuthentication)
        addHeader(head, "Proxy-Authorization", basicCredentials(proxy));
    addHeader(head, "Cookie", cookieHeader);
    head += "\r\n";
    return head;
}

QByteArray connectHead(const HttpTarget &target, const ProxyParams &proxy)
{
    // Unlike the Host line in requestHead, this names the port even when it is the default, as
    // CONNECT requires.
    const QByteArray authority = target.host + ':' + QByteArray::number(target.port);
    QByteArray head = "CONNECT " + authority + " HTTP/1.1\r\n";
    addHeader(head, "Host", authority);
    if (proxy.BasicAuthentication)
        addHeader(head, "Proxy-Authorization", basicCredentials(proxy));
    head += "\r\n";
    return head;
}

} // namespace pelmik
