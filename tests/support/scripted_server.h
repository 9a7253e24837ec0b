// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A loopback HTTP server for tests that plays scripts: what to send, pauses,
// and how the connection ends (graceful close, reset, or held open). It runs
// on a thread of its own, because the client under test blocks the thread
// that calls it, and it records every byte each connection receives.
//
// Each request head (bytes up to an empty line) that arrives is answered by
// one Script: the handler's, or else the next one queued with enqueue(), or
// else a "500" with "Connection: close". When a script ends without closing,
// the connection waits for the next request. The handler runs on the
// server's thread, one request at a time.
//
//     ScriptedServer server;
//     server.enqueue(Script().send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi"));
//     client.get(server.url("/page"));
//     server.requests()[0].head   // the request head as sent
//
// Given a TlsIdentity it speaks TLS as the server: from the first byte, or,
// for a proxy's tunnel, from the point where a script says startTls(). What
// it records is then the bytes as decrypted. A script given to onConnect()
// runs when a connection is accepted, before anything is read: a server
// that stalls, closes or talks nonsense before any request.
#pragma once

#include "support/test_pki.h"

#include <QByteArray>
#include <QList>
#include <functional>
#include <memory>

namespace pelmik
{

class Script
{
public:
    enum class Kind { Send, Pause, Close, Reset, Hold, Trickle, StartTls, Fin };
    struct Step {
        Kind kind;
        QByteArray bytes;
        int ms = 0;
        int forMs = 0; // Trickle only
    };

    Script &send(const QByteArray &bytes);
    Script &pause(int ms);
    Script &close(); // FIN once everything sent has gone out
    Script &reset(); // RST, dropping whatever is unsent
    // FIN once everything sent has gone out, and over TLS without the
    // close_notify that close() sends first: the end a cut connection shows.
    Script &fin();
    Script &hold(); // answer nothing more on this connection, keep it open
    // One byte of bytes every ms, over and over, then a close after forMs: a
    // client that waits for the end meets the close instead of hanging.
    Script &trickle(const QByteArray &bytes, int ms, int forMs);
    // From here on the connection is TLS, the server's side (needs a server
    // made with a TlsIdentity).
    Script &startTls();

    QList<Step> steps;
};

class ScriptedServer
{
public:
    struct Request {
        int connection = 0; // counts accepted connections from 0
        QByteArray head;
    };
    using Handler = std::function<Script(const Request &)>;

    explicit ScriptedServer(Handler handler = {});
    // A TLS server with this certificate; from the first byte unless
    // fromStart is false, when only startTls() begins it.
    ScriptedServer(Handler handler, const TlsIdentity &identity, bool fromStart = true);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer &) = delete;
    ScriptedServer &operator=(const ScriptedServer &) = delete;

    quint16 port() const;
    // "http://127.0.0.1:<port>" + pathAndQuery
    QByteArray url(const QByteArray &pathAndQuery = "/") const;

    // "https://localhost:<port>" + pathAndQuery
    QByteArray httpsUrl(const QByteArray &pathAndQuery = "/") const;

    void enqueue(const Script &script);
    // Runs on each connection as soon as it is accepted.
    void onConnect(const Script &script);
    QList<Request> requests() const;
    int connectionCount() const;
    // Every byte the connection has received so far.
    QByteArray received(int connection) const;
    // Blocks until the connection has ended on either side; false if that
    // did not happen within timeoutMs (a safety net, not a measurement).
    bool waitForClosed(int connection, int timeoutMs = 10000) const;

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace pelmik
