// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A loopback stand-in for today's search service, reached as an HTTP proxy:
// the browser view through the application proxy, the HTTP client through
// the proxy fields. It answers the absolute addresses a proxy is asked for
// as the service does (see what each switch below does), and keeps every
// request head with the moment it came.
//
// An entry holding "known" gets a results page with an organic result at
// the entry; one holding "odd", a page of no known layout; any other, the
// service's "nothing found". "/links" is a page whose one large
// link, over its whole top left, goes to the query for "gone.example";
// "/form" a page whose one large search box, over its whole top left,
// holds "gone.example" and sends it to "/search/" on Enter.
//
// Given a certificate, it also opens the tunnels it is asked for with
// CONNECT and answers inside them over TLS as the service's HTTPS. Then
// only the service's own hosts over TLS answer as the service does: a host
// of anyone else, or a plain request that anyone on the path could answer,
// gets "nothing found" for every query, as a forger who wants every entry
// marked would give.
#pragma once

#include "support/scripted_server.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <memory>

namespace pelmik
{

class SearchService
{
public:
    struct Settings {
        // "/yandsearch" answered with a redirect to "/search/" and the same
        // query.
        bool toNewPath = false;
        // The first this many queries redirected to the portal's front page,
        // which lacks the marker.
        int elsewhere = 0;
        // Queries for entries holding this, without the solved captcha's
        // cookie, redirected to the captcha.
        QByteArray captchaFor;
        // The first query answered only after this many milliseconds.
        int firstAnswerAfterMs = 0;
        // The first this many queries never answered.
        int silent = 0;
        // The first this many queries answered by a reset connection.
        int resetting = 0;
        // The first this many queries answered with this status line.
        int failing = 0;
        QByteArray failingStatus = "HTTP/1.1 503 Service Unavailable";
        // The proxy asks for these Basic credentials ("login:password").
        QByteArray proxyCredentials;
        // Those of the first this many queries not on otherHost already
        // redirected to the same query there, by the scheme they came by.
        int toOtherHost = 0;
        QByteArray otherHost = "search.example";
        // The first this many queries over TLS redirected to the same query
        // over plain HTTP.
        int toPlain = 0;
        // The first this many results pages, once loaded, send the view by
        // script to the query for "gone.example".
        int scriptedAway = 0;
        // The first this many results pages take their whole document away
        // as their load ends.
        int emptied = 0;
        // The service's certificate: with one, CONNECT opens a tunnel.
        TlsIdentity tunnel;
    };

    struct Seen {
        qint64 ms; // since the service started
        QByteArray head;
    };

    explicit SearchService(const Settings &settings);
    quint16 port() const { return m_server->port(); }

    QList<Seen> seen() const;
    // The heads of the queries, in order: the requests for a results path.
    QList<QByteArray> queries() const;

    static constexpr char Cookie[] = "spravka=solved-by-a-person";
    // The hosts the certificate of a service over TLS must name.
    static QList<QByteArray> hosts();

private:
    Script answer(const ScriptedServer::Request &request);

    Settings m_settings;
    mutable QMutex m_mutex;
    QList<Seen> m_seen;
    int m_queries = 0;
    QElapsedTimer m_clock;
    std::unique_ptr<ScriptedServer> m_server;
};

} // namespace pelmik
