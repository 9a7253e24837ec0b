// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/results_pages.h"

#include <QUrl>
#include <QUrlQuery>

namespace pelmik::pages
{

namespace
{

// Builds the HTML of the answer pages as byte strings and reads the entry back out of a query
// address. results() and nothingFound() put their content into the frame made by page(), and
// found() goes through results(), while unrecognised() stays outside that frame. answer() then
// adds the head that turns a body into a full HTTP answer.
QByteArray page(const QByteArray &title, const QByteArray &content)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title></head><body><div class=\"HeaderDesktop\"><a class=\"Link\" "
           "href=\"https://yandex.ru/\">Яндекс</a></div><div class=\"content\">" +
           content + "</div></body></html>";
}

// The address goes into the markup as given, so it must already be fit for a quoted attribute; its
// host also becomes the visible path text.
QByteArray organic(const QByteArray &href)
{
    return "<li class=\"serp-item serp-item_card\" data-cid=\"1\" data-fast=\"1\"><div "
           "class=\"Organic\"><div class=\"Organic-Path\"><a class=\"Link Path-Item\" href=\"" +
           href + "\"><b>" + QUrl::fromEncoded(href).host().toUtf8() +
           "</b></a></div><a class=\"Link OrganicTitle-Link\" rel=noopener tabindex=0 href=\"" +
           href +
           "\"><span class=\"OrganicTitle-LinkText\">A page</span></a><div "
           "class=\"OrganicText\"><span class=\"OrganicTextContentSpan\">About <b>it</b>"
           "</span></div></div></li>";
}

} // namespace

QByteArray results(const QList<QByteArray> &addresses)
{
    QByteArray items;
    // The advert shows the first address's host but links elsewhere, so the host text alone does
    // not mark an organic result. first() needs a filled list, hence the check.
    if (!addresses.isEmpty())
        items += "<li class=\"serp-item\" data-fast-name=\"direct\"><a class=\"Link "
                 "OrganicTitle-Link\" href=\"https://yabs.yandex.ru/count/Wx3\">Buy</a>"
                 "<a class=\"Path-Item\" href=\"https://yabs.yandex.ru/count/Wx3\"><b>" +
                 QUrl::fromEncoded(addresses.first()).host().toUtf8() + "</b></a></li>";
    for (const QByteArray &address : addresses)
        items += organic(address);
    return page("query — Яндекс: нашлось 148 тыс. результатов",
                "<ul id=\"search-result\" class=\"serp-list\">" + items + "</ul>");
}

QByteArray found(const QByteArray &entry)
{
    return results({"https://www.other.example/", "https://" + entry + "/"});
}

QByteArray nothingFound()
{
    return page("query — Яндекс: ничего не найдено",
                "<div class=\"EmptySearchResults\"><div class=\"EmptySearchResults-Title\">"
                "Ничего не нашли</div><div class=\"EmptySearchResults-Subtitle\">"
                "Переформулируйте запрос или поищите что-нибудь ещё</div></div>"
                "<ul class=\"serp-list\"><li class=\"serp-item\" data-fast-name=\"related\">"
                "<a class=\"Link\" href=\"/search/?text=other\">other</a></li></ul>");
}

QByteArray unrecognised()
{
    return "<html><head><meta http-equiv=\"refresh\" content=\"10\"><title>400</title></head>"
           "<body><h1>400</h1><p>Bad request</p></body></html>";
}

QByteArray entryOfQuery(const QByteArray &address)
{
    // Full decoding comes before the search, so quotes sent as %22 are found as well.
    const QString text = QUrlQuery(QUrl::fromEncoded(address, QUrl::TolerantMode))
                             .queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded);
    const qsizetype from = text.indexOf(QStringLiteral("url=\""));
    if (from < 0)
        return {};
    // The marker is 5 characters long: in url="a.example" it starts at 0, the closing quote is at
    // 14, and mid(5, 9) gives a.example. Without a closing quote the rest of the text is taken.
    const qsizetype to = text.indexOf(u'"', from + 5);
    return text.mid(from + 5, to < 0 ? -1 : to - from - 5).toUtf8();
}

QByteArray answer(const QByteArray &statusLine, const QByteArray &body)
{
    // size() counts bytes, as Content-Length requires, so Cyrillic letters in UTF-8 count as two
    // each.
    return statusLine + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace pelmik::pages
