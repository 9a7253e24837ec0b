// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the HTTP client's tests send and fetch: a query's path, a 200 answer,
// and a fetch whose failure is kept as the message the user would see.
#pragma once

#include "http/http_client.h"
#include "runtime/errors.h"

#include <QByteArray>
#include <QString>

namespace pelmik
{

inline const QByteArray QueryPath =
    "/yandsearch?rpt=rad&text=url%3D%22example.com%22%7Curl%3D%22www.example.com%22";

inline QByteArray okAnswer(const QByteArray &body, const QByteArray &extraHeaders = {})
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" +
           extraHeaders + "\r\n" + body;
}

struct Outcome {
    QByteArray page;
    QString error;
};

inline Outcome fetch(HttpClient &client, const QByteArray &url, const ProxyParams &proxy = {})
{
    Outcome o;
    try {
        o.page = client.get(url, proxy);
    } catch (const Exception &e) {
        o.error = e.message();
    }
    return o;
}

} // namespace pelmik
