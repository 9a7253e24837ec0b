// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/scripted_server.h"

#include <QMetaObject>
#include <QMutex>
#include <QQueue>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>
#include <map>
#include <optional>
#include <sys/socket.h>

namespace pelmik
{

// Plays scripts over loopback TCP on a thread of the server's own. Script's methods append steps
// and return the script for chaining. Received bytes go from onReadyRead() to processPending(),
// which cuts off one request head, picks a script and starts run(); that plays the steps, leaves
// for a timer at a pause or trickle, and at the end calls processPending() again for a head that
// came meanwhile. The mutex guards the records, the queue and the greeting, which the test's
// thread shares with the server's.
Script &Script::send(const QByteArray &bytes)
{
    steps.append({Kind::Send, bytes, 0});
    return *this;
}

Script &Script::pause(int ms)
{
    steps.append({Kind::Pause, {}, ms});
    return *this;
}

Script &Script::close()
{
    steps.append({Kind::Close, {}, 0});
    return *this;
}

Script &Script::reset()
{
    steps.append({Kind::Reset, {}, 0});
    return *this;
}

Script &Script::fin()
{
    steps.append({Kind::Fin, {}, 0});
    return *this;
}

Script &Script::hold()
{
    steps.append({Kind::Hold, {}, 0});
    return *this;
}

Script &Script::trickle(const QByteArray &bytes, int ms, int forMs)
{
    steps.append({Kind::Trickle, bytes, ms, forMs});
    return *this;
}

Script &Script::startTls()
{
    steps.append({Kind::StartTls, {}, 0});
    return *this;
}

namespace
{

// Accepts every connection as a QSslSocket with the server's certificate,
// encrypting at once when asked to.
class TlsServer : public QTcpServer
{
public:
    TlsServer(const QSslConfiguration &config, bool fromStart, QObject *parent)
        : QTcpServer(parent), m_config(config), m_fromStart(fromStart)
    {
    }

protected:
    // The base class would make a plain QTcpSocket, which cannot turn to TLS later; a QSslSocket
    // passes plain bytes until its encryption is started.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setSslConfiguration(m_config);
        if (m_fromStart)
            socket->startServerEncryption();
        // Puts the socket in the queue that accept() empties through nextPendingConnection().
        addPendingConnection(socket);
    }

private:
    QSslConfiguration m_config;
    bool m_fromStart;
};

struct Connection {
    QTcpSocket *socket = nullptr;
    // Received bytes not yet cut into heads: part of one, or several sent together.
    QByteArray pending;
    QList<Script::Step> steps;
    // Stays true while a timer waits between steps, so a new head cannot start a second script.
    bool running = false;
    bool finished = false; // closed, reset or held: no more scripts
};

} // namespace

struct ScriptedServer::State {
    Handler handler;
    std::optional<QSslConfiguration> tls;
    bool tlsFromStart = true;
    Script greeting;
    QThread thread;
    QObject *context = nullptr; // lives in thread
    QTcpServer *server = nullptr;
    // A map keeps references to its elements valid when others are added, which the methods
    // holding a Connection & rely on.
    std::map<int, Connection> connections; // touched only in thread
    // Written before start() returns and not changed afterwards, so it is read without the mutex.
    quint16 port = 0;

    mutable QMutex mutex;
    mutable QWaitCondition changed;
    QQueue<Script> queue;
    QList<Request> requests;
    QList<QByteArray> received;
    QList<bool> closed;

    void start();
    void accept();
    void onReadyRead(int index);
    void processPending(int index);
    void run(int index);
    void markClosed(int index);
};

void ScriptedServer::State::accept()
{
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        int index;
        {
            // received and closed grow together, and their old size becomes the connection's
            // number. The lock ends with this block because the calls below take the same
            // non-recursive mutex again.
            QMutexLocker lock(&mutex);
            index = int(received.size());
            received.append(QByteArray());
            closed.append(false);
        }
        connections[index].socket = socket;
        QObject::connect(socket, &QTcpSocket::readyRead, context,
                         [this, index] { onReadyRead(index); });
        QObject::connect(socket, &QTcpSocket::disconnected, context,
                         [this, index] { markClosed(index); });
        Script first;
        {
            QMutexLocker lock(&mutex);
            first = greeting;
        }
        if (!first.steps.isEmpty()) {
            Connection &c = connections[index];
            c.steps = first.steps;
            c.running = true;
            run(index);
        }
        // Picks up bytes that were there before readyRead was connected; with none it returns at
        // once.
        onReadyRead(index);
    }
}

void ScriptedServer::State::markClosed(int index)
{
    QMutexLocker lock(&mutex);
    closed[index] = true;
    changed.wakeAll();
}

void ScriptedServer::State::onReadyRead(int index)
{
    Connection &c = connections[index];
    const QByteArray bytes = c.socket->readAll();
    if (bytes.isEmpty())
        return;
    {
        QMutexLocker lock(&mutex);
        received[index] += bytes;
    }
    c.pending += bytes;
    processPending(index);
}

void ScriptedServer::State::processPending(int index)
{
    Connection &c = connections[index];
    // Later bytes are still recorded by onReadyRead(), but they get no script while one runs or
    // after the connection is finished.
    if (c.running || c.finished)
        return;
    const qsizetype end = c.pending.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    // The 4 keeps the empty line in the head: for "GET / HTTP/1.1" the end is found at 14 and the
    // head has 18 bytes.
    Request request{index, c.pending.left(end + 4)};
    c.pending.remove(0, end + 4);
    Script script;
    bool fromQueue = false;
    {
        QMutexLocker lock(&mutex);
        // Recorded before the answer is sent, so a client that has its answer finds the request in
        // requests().
        requests.append(request);
        if (!handler && !queue.isEmpty()) {
            script = queue.dequeue();
            fromQueue = true;
        }
    }
    // Called without the mutex, so a handler may itself use the server's methods that lock it.
    // With a handler set, the queue is left alone.
    if (handler)
        script = handler(request);
    else if (!fromQueue)
        script.send("HTTP/1.1 500 No script\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
            .close();
    c.steps = script.steps;
    c.running = true;
    run(index);
}

void ScriptedServer::State::run(int index)
{
    Connection &c = connections[index];
    while (!c.steps.isEmpty()) {
        // Taken off before it is played, so that a return from a timer goes on with the next step.
        const Script::Step step = c.steps.takeFirst();
        switch (step.kind) {
        case Script::Kind::Send:
            // Out at once: under TLS each send is then a record of its own.
            c.socket->write(step.bytes);
            c.socket->flush();
            break;
        case Script::Kind::Pause:
            // Tied to context, the callback runs on the server's thread and is dropped once
            // context is deleted.
            QTimer::singleShot(step.ms, context, [this, index] { run(index); });
            return;
        case Script::Kind::Close:
            c.finished = true;
            c.running = false;
            c.socket->disconnectFromHost();
            return;
        case Script::Kind::Reset: {
            c.finished = true;
            c.running = false;
            c.socket->flush();
            // Linger on with a time of 0 makes the closing of the descriptor send RST instead of
            // FIN, so it must be set before abort().
            const linger hard{1, 0};
            ::setsockopt(int(c.socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard,
                         sizeof hard);
            c.socket->abort();
            markClosed(index);
            return;
        }
        case Script::Kind::Fin: {
            c.finished = true;
            c.running = false;
            // Under TLS the bytes written so far are encrypted and handed to
            // the socket by the flush; the end then goes under the TLS layer.
            c.socket->flush();
            // Waits until everything is out, or until one wait of a second fails, because nothing
            // can be sent after the shutdown below.
            while (c.socket->bytesToWrite() > 0 && c.socket->waitForBytesWritten(1000)) {
            }
            ::shutdown(int(c.socket->socketDescriptor()), SHUT_WR);
            return;
        }
        case Script::Kind::Hold:
            c.finished = true;
            c.running = false;
            return;
        case Script::Kind::StartTls:
            // On a server made without a TlsIdentity the cast gives null and the step does
            // nothing.
            if (auto *ssl = qobject_cast<QSslSocket *>(c.socket))
                ssl->startServerEncryption();
            break;
        case Script::Kind::Trickle: {
            // The client may have gone since the last timer, and then there is nobody to write to.
            if (c.socket->state() != QAbstractSocket::ConnectedState) {
                c.finished = true;
                c.running = false;
                return;
            }
            if (step.forMs <= 0 || step.bytes.isEmpty()) {
                c.steps.prepend({Script::Kind::Close, {}, 0, 0});
                break;
            }
            // For trickle("ab", 100, 250) the time left is 250, 150 and 50 as a, b and a go out,
            // then -50, so the close comes after about 300 ms.
            c.socket->write(step.bytes.left(1));
            // The rest goes on from the next byte, with the time left.
            c.steps.prepend({Script::Kind::Trickle, step.bytes.mid(1) + step.bytes.left(1), step.ms,
                             step.forMs - step.ms});
            QTimer::singleShot(step.ms, context, [this, index] { run(index); });
            return;
        }
        }
    }
    // The script ended without closing, so a head that arrived while it ran is answered now.
    c.running = false;
    processPending(index);
}

ScriptedServer::ScriptedServer(Handler handler) : d(std::make_unique<State>())
{
    d->handler = std::move(handler);
    d->start();
}

ScriptedServer::ScriptedServer(Handler handler, const TlsIdentity &identity, bool fromStart)
    : d(std::make_unique<State>())
{
    // Handler and TLS settings must be in place before start(), which chooses the server type and
    // lets connections in.
    d->handler = std::move(handler);
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificateChain(QSslCertificate::fromData(identity.certificate));
    config.setPrivateKey(QSslKey(identity.key, QSsl::Ec));
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    d->tls = config;
    d->tlsFromStart = fromStart;
    d->start();
}

void ScriptedServer::State::start()
{
    context = new QObject;
    context->moveToThread(&thread);
    thread.start();
    QMetaObject::invokeMethod(
        context,
        [this] {
            // Created on the server's thread, so that the server, its sockets and their signals
            // all belong there.
            server = tls ? new TlsServer(*tls, tlsFromStart, context) : new QTcpServer(context);
            QObject::connect(server, &QTcpServer::newConnection, context, [this] { accept(); });
            // Port 0 lets the system pick a free one, so several servers can run side by side.
            server->listen(QHostAddress::LocalHost, 0);
            port = server->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

ScriptedServer::~ScriptedServer()
{
    QMetaObject::invokeMethod(
        d->context,
        [this] {
            for (auto &[index, c] : d->connections) {
                // Cut off first, so that abort() does not call markClosed() through the
                // disconnected signal during the teardown.
                c.socket->disconnect(d->context);
                c.socket->abort();
                delete c.socket;
            }
            d->connections.clear();
            delete d->server;
            d->server = nullptr;
        },
        Qt::BlockingQueuedConnection);
    // The thread has to be over before context is deleted from this one; timers still waiting go
    // with it.
    d->thread.quit();
    d->thread.wait();
    delete d->context;
}

quint16 ScriptedServer::port() const
{
    return d->port;
}

QByteArray ScriptedServer::url(const QByteArray &pathAndQuery) const
{
    return "http://127.0.0.1:" + QByteArray::number(d->port) + pathAndQuery;
}

QByteArray ScriptedServer::httpsUrl(const QByteArray &pathAndQuery) const
{
    return "https://localhost:" + QByteArray::number(d->port) + pathAndQuery;
}

void ScriptedServer::onConnect(const Script &script)
{
    QMutexLocker lock(&d->mutex);
    // Replaces the earlier greeting and counts for connections accepted from now on.
    d->greeting = script;
}

void ScriptedServer::enqueue(const Script &script)
{
    QMutexLocker lock(&d->mutex);
    d->queue.enqueue(script);
}

QList<ScriptedServer::Request> ScriptedServer::requests() const
{
    QMutexLocker lock(&d->mutex);
    return d->requests;
}

int ScriptedServer::connectionCount() const
{
    QMutexLocker lock(&d->mutex);
    return int(d->received.size());
}

QByteArray ScriptedServer::received(int connection) const
{
    QMutexLocker lock(&d->mutex);
    return connection < d->received.size() ? d->received[connection] : QByteArray();
}

bool ScriptedServer::waitForClosed(int connection, int timeoutMs) const
{
    QMutexLocker lock(&d->mutex);
    // One deadline covers the whole loop, so wake-ups for other connections do not lengthen the
    // wait.
    QDeadlineTimer deadline(timeoutMs);
    // A number not accepted yet is waited for too, and the size check keeps the index in range
    // until then.
    while (connection >= d->closed.size() || !d->closed[connection])
        if (!d->changed.wait(&d->mutex, deadline))
            return false;
    return true;
}

} // namespace pelmik
