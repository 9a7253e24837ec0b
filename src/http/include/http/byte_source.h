// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where the answer reader gets its bytes: a socket when fetching, memory in
// tests and fuzzing, so the reader can be fed any answer without a network.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <algorithm>
#include <cstring>

namespace pelmik
{

class ByteSource
{
public:
    virtual ~ByteSource() = default;
    // Blocks until at least one byte is there and copies up to max bytes;
    // 0 means the other side has closed. Throws an Exception on a failure.
    virtual qsizetype read(char *buffer, qsizetype max) = 0;
    // After read() has returned 0: whether that end could be an attacker's or
    // a broken network's cut rather than the server's own, as a TLS
    // connection that ended without the server's close_notify. A plain
    // socket's end cannot be told apart from the server's.
    virtual bool endUnconfirmed() const { return false; }
};

// Hands out its bytes at most chunk bytes per read, then reports the close.
class MemoryByteSource : public ByteSource
{
public:
    explicit MemoryByteSource(QByteArray data, qsizetype chunk = 1 << 20)
        : m_data(std::move(data)), m_chunk(std::max<qsizetype>(chunk, 1))
    {
    }
    qsizetype read(char *buffer, qsizetype max) override
    {
        const qsizetype n = std::min({max, m_chunk, m_data.size() - m_pos});
        std::memcpy(buffer, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qsizetype remaining() const { return m_data.size() - m_pos; }

private:
    QByteArray m_data;
    qsizetype m_chunk;
    qsizetype m_pos = 0;
};

} // namespace pelmik
