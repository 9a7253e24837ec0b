// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reads one HTTP answer from a byte source: the status line and headers
// (interim 1xx heads skipped), then the body by Content-Length, chunked
// coding or to the close. Strict where framing is at stake and lenient where
// it is harmless; every limit has a clear failure so no answer, however
// hostile, makes the fetch hang, crash or hand on a cut page.
#pragma once

#include "http/byte_source.h"

#include <QByteArray>
#include <QList>
#include <utility>

namespace pelmik
{

struct AnswerHead {
    QByteArray statusLine; // as received, without its line end
    int status = 0;
    int versionMajor = 1;
    int versionMinor = 1;
    // Names lower-cased, values without surrounding blanks, continuation
    // lines joined with one blank.
    QList<std::pair<QByteArray, QByteArray>> headers;

    QList<QByteArray> values(const QByteArray &lowerName) const;
    // Whether a comma-separated header holds the token, regardless of case.
    bool hasToken(const QByteArray &lowerName, const QByteArray &lowerToken) const;
};

class HttpAnswerReader
{
public:
    static constexpr qsizetype MaxLineLength = 16384;
    static constexpr int MaxHeadLines = 1000;          // all heads and trailers
    static constexpr qsizetype MaxHeadBytes = 1 << 20; // all heads and trailers
    static constexpr qsizetype MaxPageSize = 64 << 20; // 64 MiB
    // A body of a known length up to this is given its room at once rather
    // than grown to it; beyond it, room grows with the bytes that come.
    static constexpr qsizetype TrustedLength = 1 << 20;

    explicit HttpAnswerReader(ByteSource &source) : m_source(source) {}

    AnswerHead readHead();
    // Reads the body as the head frames it (none for 204).
    QByteArray readBody(const AnswerHead &head);
    // The same into body, emptied first: a block it already has is used.
    void readBody(const AnswerHead &head, QByteArray &body);
    // After readBody: whether the connection may carry the next request.
    bool connectionReusable() const { return m_reusable; }
    // Whether nothing at all has been received yet.
    bool nothingReceived() const { return m_received == 0; }
    // Whether bytes past what has been read wait in the reader's buffer.
    bool hasUnreadBytes() const { return m_pos < m_buf.size(); }

private:
    bool readLine(QByteArray &line);
    qsizetype fill();
    void countHeadLine(const QByteArray &line);
    // Reads up to most more bytes onto the end of out; 0 when the peer closed.
    qsizetype appendFromSource(QByteArray &out, qsizetype most);
    void readExact(qsizetype count, QByteArray &out);
    void readChunked(QByteArray &out);
    void readToClose(QByteArray &out);

    ByteSource &m_source;
    QByteArray m_buf;
    qsizetype m_pos = 0;
    qsizetype m_scanned = 0; // bytes after m_pos known to hold no LF
    qint64 m_received = 0;
    int m_headLines = 0;
    qsizetype m_headBytes = 0;
    bool m_reusable = false;
};

// Throws EHttpStatusError unless the answer is a page: redirects are not
// followed, so any "Location" fails too, and only 200..299 succeed. A page
// with a Content-Encoding other than identity throws EMalformedAnswer.
void judgeAnswer(const AnswerHead &head);

} // namespace pelmik
