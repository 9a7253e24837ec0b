// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One blocking TCP connection on the calling thread, with a time-out on the
// connect and on every wait for bytes, and a deadline that no wait may pass,
// so a server that trickles bytes cannot hold the caller longer than that.
// Failures throw ESocketError with the codes the program's users know. Once
// startTls() has run, every byte goes through TLS on the same socket, under
// the same waits.
#pragma once

#include "http/byte_source.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <memory>

namespace pelmik
{

class TlsContext;
class TlsSession;

class TcpConnection : public ByteSource
{
public:
    // Resolves host (an address, bracketed IPv6 included, is used as it is)
    // and connects, both within the time-out and the deadline.
    TcpConnection(const QByteArray &host, quint16 port, int timeoutMs,
                  QDeadlineTimer deadline = QDeadlineTimer::Forever);
    ~TcpConnection() override;
    TcpConnection(const TcpConnection &) = delete;
    TcpConnection &operator=(const TcpConnection &) = delete;

    void setTimeout(int ms) { m_timeoutMs = ms; }
    // Past it, every read, write and wait fails as timed out.
    void setDeadline(QDeadlineTimer deadline) { m_deadline = deadline; }
    void writeAll(const QByteArray &bytes);
    qsizetype read(char *buffer, qsizetype max) override;
    bool endUnconfirmed() const override;

    enum class ProbeResult { Open, ClosedByPeer, UnreadBytes };
    // Looks without waiting whether the other side closed the connection or
    // sent something nobody asked for. A reset throws 10054.
    ProbeResult probe();

    // The TLS handshake with the server named host, over this connection
    // (directly, or inside a proxy's tunnel). Throws ETlsError when the
    // certificate or the handshake fails.
    void startTls(const TlsContext &context, const QByteArray &host);

private:
    friend class TlsSession;

    void waitFor(short events);
    QDeadlineTimer waitEnd() const;
    int m_fd = -1;
    int m_timeoutMs;
    QDeadlineTimer m_deadline;
    std::unique_ptr<TlsSession> m_tls;
};

} // namespace pelmik
