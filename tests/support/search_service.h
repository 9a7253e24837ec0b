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
// link, over its whole top left, goes to the query for "gone.example".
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
    };

    struct Seen {
        qint64 ms; // since the service started
        QByteArray head;
    };

    explicit SearchService(const Settings &settings);
    quint16 port() const { return m_server.port(); }

    QList<Seen> seen() const;
    // The heads of the queries, in order: the requests for a results path.
    QList<QByteArray> queries() const;

    static constexpr char Cookie[] = "spravka=solved-by-a-person";

private:
    Script answer(const ScriptedServer::Request &request);

    Settings m_settings;
    mutable QMutex m_mutex;
    QList<Seen> m_seen;
    int m_queries = 0;
    QElapsedTimer m_clock;
    ScriptedServer m_server;
};

} // namespace pelmik
