// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/search_service.h"

#include "support/results_pages.h"

#include <QMutexLocker>
#include <QUrl>
#include <QUrlQuery>

namespace pelmik
{

namespace
{

// Plays a search service as a proxy over ScriptedServer. For each request, answer() rebuilds the
// address from the head, records the head with its arrival time, numbers it if it asks for a
// results path, and picks a Script. The checks run in a fixed order and the first that applies
// wins, so moving one changes which setting takes effect. The list of heads and the query counter
// change together under one mutex, which keeps the order of queries() the same as the numbering.
QByteArray page(const QByteArray &status, const QByteArray &body,
                const QByteArray &extraHeaders = {})
{
    // extraHeaders goes straight before Content-Length, so each header in it must end with its own
    // CRLF. The length counts bytes, not letters: "Портал" is 6 letters but 12 bytes in UTF-8.
    return status + "\r\nContent-Type: text/html; charset=utf-8\r\n" + extraHeaders +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray redirect(const QByteArray &location, const QByteArray &extraHeaders = {})
{
    return page("HTTP/1.1 302 Found", {}, "Location: " + location + "\r\n" + extraHeaders);
}

// Declared ahead of its body because addressOf() needs it for the "Host" header.
QByteArray headerValue(const QByteArray &head, const QByteArray &name);

// The request's address: the request line's absolute address, as a proxy is
// asked for it, or inside a tunnel, where only TLS goes, the path with the
// "Host" header's host.
QUrl addressOf(const QByteArray &head)
{
    const QList<QByteArray> parts = head.left(head.indexOf("\r\n")).split(' ');
    if (parts.size() != 3)
        return {};
    if (parts[1].startsWith('/'))
        return QUrl::fromEncoded("https://" + headerValue(head, "Host") + parts[1]);
    return QUrl::fromEncoded(parts[1]);
}

bool isQuery(const QUrl &address)
{
    const QString path = address.path();
    // The slash in the prefix matters: "/search/x" is a query, "/searching" is not.
    return path == QLatin1String("/yandsearch") || path == QLatin1String("/search") ||
           path.startsWith(QLatin1String("/search/"));
}

QByteArray headerValue(const QByteArray &head, const QByteArray &name)
{
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // The first matching line wins, and only its first colon splits it, so "Host: ya.ru:443"
        // gives "ya.ru:443". Trimming also removes the "\r" left by splitting at "\n". A missing
        // header and an empty one both come back empty.
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// Once the page has loaded, its script does this; the page holds the answer
// to its query all the same.
QByteArray withScript(const QByteArray &page, const QByteArray &script)
{
    return page + "<script>addEventListener('load', () => setTimeout(() => {" + script +
           "}, 0));</script>";
}

// answer() puts the address to return to in place of RETPATH. The match is case-sensitive, so the
// field's name, "retpath", stays.
const QByteArray CaptchaPage =
    "<html><body><h1>Подтвердите, что запросы отправляли вы, а не робот</h1>"
    "<form action=\"/checkcaptcha\" method=\"get\">"
    "<input type=\"hidden\" name=\"retpath\" value=\"RETPATH\">"
    "<input name=\"rep\" value=\"\"><input type=\"submit\" value=\"Отправить\">"
    "</form></body></html>";

} // namespace

// The callback uses the other members through this. m_server is declared last, so the settings are
// in place before it is made, and it is destroyed before the mutex and list.
SearchService::SearchService(const Settings &settings)
    : m_settings(settings),
      m_server(settings.tunnel.certificate.isEmpty()
                   ? std::make_unique<ScriptedServer>(
                         [this](const ScriptedServer::Request &request) { return answer(request); })
                   : std::make_unique<ScriptedServer>(
                         [this](const ScriptedServer::Request &request) { return answer(request); },
                         settings.tunnel, false))
{
    m_clock.start();
}

QList<QByteArray> SearchService::hosts()
{
    return {"yandex.ru", "www.yandex.ru", "ya.ru"};
}

QList<SearchService::Seen> SearchService::seen() const
{
    // The copy is made under the lock, so the caller can walk it while further requests are
    // recorded.
    QMutexLocker lock(&m_mutex);
    return m_seen;
}

QList<QByteArray> SearchService::queries() const
{
    QList<QByteArray> heads;
    // Filters with the same isQuery() that answer() counts by, so the head at index i is query
    // number i, including queries refused with a 407.
    for (const Seen &s : seen())
        if (isQuery(addressOf(s.head)))
            heads << s.head;
    return heads;
}

Script SearchService::answer(const ScriptedServer::Request &request)
{
    const QUrl address = addressOf(request.head);
    // Stays -1 for a request that is no query, which keeps it out of every numbered switch below.
    int query = -1;
    {
        QMutexLocker lock(&m_mutex);
        // Recorded before any check, so refused requests and CONNECTs are seen too. A query
        // refused for its credentials also uses up a number: with silent = 1, its repeat is number
        // 1 and is no longer held.
        m_seen.append({m_clock.elapsed(), request.head});
        if (isQuery(address))
            query = m_queries++;
    }

    // The whole "login:password" is encoded at once: "a:b" must arrive as "Basic YTpi".
    if (!m_settings.proxyCredentials.isEmpty() &&
        headerValue(request.head, "Proxy-Authorization") !=
            "Basic " + m_settings.proxyCredentials.toBase64())
        return Script().send(page("HTTP/1.1 407 Proxy Authentication Required", "who are you?",
                                  "Proxy-Authenticate: Basic realm=\"loopback\"\r\n"));

    if (request.head.startsWith("CONNECT ") && !m_settings.tunnel.certificate.isEmpty())
        return Script().send("HTTP/1.1 200 Connection established\r\n\r\n").startTls();

    const QString path = address.path();
    const QByteArray encoded = address.toEncoded();
    // Where a redirect on the same host leads, by the scheme the request came.
    const QByteArray origin = address.adjusted(QUrl::RemovePath | QUrl::RemoveQuery).toEncoded();
    const bool forged =
        !hosts().contains(address.host().toUtf8()) ||
        (!m_settings.tunnel.certificate.isEmpty() && address.scheme() != QLatin1String("https"));
    // Comes before the switches, so a query redirected to the default otherHost, which hosts()
    // lacks, ends here.
    if (query >= 0 && forged)
        return Script().send(page("HTTP/1.1 200 OK", pages::nothingFound()));
    if (query >= 0) {
        // These limits compare with one shared number, so they are end points and not lengths:
        // silent = 1 and resetting = 3 hold query 0 and reset queries 1 and 2.
        if (query < m_settings.silent)
            return Script().hold();
        if (query < m_settings.resetting)
            return Script().reset();
        if (query < m_settings.failing)
            return Script().send(page(m_settings.failingStatus, "<p>not now</p>"));
        if (query < m_settings.elsewhere)
            return Script().send(redirect("http://yandex.ru/portal?from=search"));
        // A followed redirect comes back as a new query with the next number. Without the host
        // check, a limit of 5 would send it from otherHost to itself until the numbers ran out.
        if (query < m_settings.toOtherHost &&
            address.host() != QString::fromUtf8(m_settings.otherHost))
            return Script().send(redirect(address.scheme().toUtf8() + "://" + m_settings.otherHost +
                                          "/search/?" +
                                          address.query(QUrl::FullyEncoded).toUtf8()));
        if (query < m_settings.toPlain)
            return Script().send(redirect("http://" + address.host().toUtf8() + "/search/?" +
                                          address.query(QUrl::FullyEncoded).toUtf8()));
        // captchaFor is sought in the whole encoded address, so it must be given in its encoded
        // form. The address is encoded once more for retpath, turning "&" into "%26"; otherwise
        // its own parameters would become the captcha page's.
        if (!m_settings.captchaFor.isEmpty() && encoded.contains(m_settings.captchaFor) &&
            !headerValue(request.head, "Cookie").contains(Cookie))
            return Script().send(
                redirect("http://yandex.ru/showcaptcha?retpath=" + encoded.toPercentEncoding()));
        // Only the old path is redirected, so the query that follows passes this line.
        if (m_settings.toNewPath && path == QLatin1String("/yandsearch"))
            return Script().send(redirect(origin + "/search/?" + address.query().toUtf8()));
        const QByteArray entry = pages::entryOfQuery(encoded);
        // "known" is tested first, so an entry holding both words gets the results page.
        QByteArray body = entry.contains("known") ? pages::found(entry)
                          : entry.contains("odd") ? pages::unrecognised()
                                                  : pages::nothingFound();
        // scriptedAway wins where both limits cover a query: with 1 and 2, query 0 is sent away
        // and query 1 is emptied.
        if (query < m_settings.scriptedAway)
            body = withScript(body, "location.href = '/search/?rpt=rad&text=gone.example';");
        else if (query < m_settings.emptied)
            body += "<script>addEventListener('load', () => {"
                    "document.removeChild(document.documentElement);"
                    "if (document.doctype) document.doctype.remove(); });</script>";
        Script script;
        // Delays only query 0, and only if it gets this far; a first query redirected above is
        // answered at once, and so is the one that follows it.
        if (query == 0 && m_settings.firstAnswerAfterMs > 0)
            script.pause(m_settings.firstAnswerAfterMs);
        return script.send(page("HTTP/1.1 200 OK", body));
    }
    if (path == QLatin1String("/links"))
        return Script().send(page(
            "HTTP/1.1 200 OK",
            "<html><body style=\"margin:0\"><a style=\"display:block;width:400px;height:300px\" "
            "href=\"http://yandex.ru/yandsearch?rpt=rad&amp;text=gone.example\">gone</a>"
            "</body></html>"));
    // A form without a method sends a GET, so Enter asks this page's own host for
    // "/search/?rpt=rad&text=gone.example".
    if (path == QLatin1String("/form"))
        return Script().send(
            page("HTTP/1.1 200 OK",
                 "<html><body style=\"margin:0\"><form action=\"/search/\">"
                 "<input type=\"hidden\" name=\"rpt\" value=\"rad\">"
                 "<input name=\"text\" value=\"gone.example\" "
                 "style=\"display:block;width:400px;height:300px\"></form></body></html>"));
    if (path == QLatin1String("/portal"))
        return Script().send(page("HTTP/1.1 200 OK", "<html><body>Портал</body></html>"));
    if (path == QLatin1String("/showcaptcha")) {
        QByteArray body = CaptchaPage;
        const QString back =
            QUrlQuery(address).queryItemValue(QStringLiteral("retpath"), QUrl::FullyDecoded);
        // Escaped because the decoded address holds "&" and may hold quotes, which would end the
        // value attribute early.
        body.replace("RETPATH", back.toHtmlEscaped().toUtf8());
        return Script().send(page("HTTP/1.1 200 OK", body));
    }
    const QByteArray setCookie =
        QByteArray("Set-Cookie: ") + Cookie + "; Domain=yandex.ru; Path=/\r\n";
    // Whatever was typed in "rep" solves the captcha: the cookie set here lets the repeated query
    // past the captchaFor check.
    if (path == QLatin1String("/checkcaptcha"))
        return Script().send(
            redirect(QUrlQuery(address)
                         .queryItemValue(QStringLiteral("retpath"), QUrl::FullyDecoded)
                         .toUtf8(),
                     setCookie));
    if (path == QLatin1String("/setcookie"))
        return Script().send(page("HTTP/1.1 200 OK", "<p>cookie</p>", setCookie));
    return Script().send(page("HTTP/1.1 404 Not Found", {}));
}

} // namespace pelmik
