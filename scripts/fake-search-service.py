#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Pelmik developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""A loopback stand-in for the search service, for pictures of the program at
work: it answers as an HTTP proxy (absolute addresses) and as the service
itself (the browser engine sent here by its host rules), on 127.0.0.1 only.

    fake-search-service.py MODE PORTFILE

MODE "captcha": queries for entries holding "second" without the solved
captcha's cookie go to the captcha, whose form sets the cookie. MODE "slow":
every query is answered after three seconds. Entries holding "known" get the
marker. The port it listens on is written to PORTFILE."""

import sys
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

MODE = sys.argv[1]
COOKIE = "spravka=solved-by-a-person"

CAPTCHA = """<html><body style="font-family: sans-serif">
<h2>Подтвердите, что запросы отправляли вы, а не робот</h2>
<p style="font-size: 28px; letter-spacing: 6px"><s>7</s>4<s>1</s>9</p>
<form action="/checkcaptcha" method="get">
<input type="hidden" name="retpath" value="{retpath}">
<input name="rep" placeholder="Введите символы"> <input type="submit" value="Отправить">
</form></body></html>"""


class Service(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def send(self, status, body="", headers=()):
        data = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        if self.path.startswith("/"):
            address = urllib.parse.urlsplit("http://" + self.headers.get("Host", "yandex.ru") +
                                            self.path)
        else:
            address = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(address.query)
        whole = urllib.parse.urlunsplit(address)
        if address.path in ("/yandsearch", "/search", "/search/") or \
                address.path.startswith("/search/"):
            if MODE == "captcha" and "second" in address.query and \
                    COOKIE not in (self.headers.get("Cookie") or ""):
                return self.send(302, headers=[(
                    "Location", "http://yandex.ru/showcaptcha?retpath=" +
                    urllib.parse.quote(whole, safe=""))])
            if MODE == "slow":
                time.sleep(3)
            text = query.get("text", [""])[0]
            entry = text.split('"')[1] if text.count('"') >= 2 else text
            # Today's results page: an organic result at the entry for a
            # "known" one, a page of no known layout for an "odd" one, the
            # service's "nothing found" for the rest.
            if "odd" in entry:
                return self.send(200, "<html><head><title>400</title></head>"
                                      "<body><h1>400</h1></body></html>")
            if "known" in entry:
                results = (f"<li class='serp-item'><a class='Link OrganicTitle-Link' "
                           f"href='https://{entry}/'>{entry}</a>"
                           f"<div class='OrganicText'>Сайт <b>{entry}</b></div></li>")
                body = ("<html><head><title>Яндекс: нашлось 1 результат</title></head>"
                        "<body style='font-family: sans-serif'><h3>Результаты поиска</h3>"
                        f"<p>{text}</p><ul>{results}</ul></body></html>")
            else:
                body = ("<html><head><title>Яндекс: ничего не найдено</title></head>"
                        "<body style='font-family: sans-serif'><h3>Результаты поиска</h3>"
                        f"<p>{text}</p><div class='EmptySearchResults'>Ничего не нашли</div>"
                        "</body></html>")
            return self.send(200, body)
        if address.path == "/showcaptcha":
            retpath = query.get("retpath", [""])[0].replace('"', "&quot;")
            return self.send(200, CAPTCHA.format(retpath=retpath))
        if address.path == "/checkcaptcha":
            return self.send(302, headers=[
                ("Location", query.get("retpath", ["/"])[0]),
                ("Set-Cookie", COOKIE + "; Domain=yandex.ru; Path=/")])
        return self.send(404)

    def log_message(self, *args):
        pass


server = ThreadingHTTPServer(("127.0.0.1", 0), Service)
with open(sys.argv[2], "w") as f:
    f.write(str(server.server_address[1]))
server.serve_forever()
