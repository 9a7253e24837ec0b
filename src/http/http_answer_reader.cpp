// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "http/http_answer_reader.h"

#include "http/http_errors.h"
#include "runtime/display_text.h"
#include "runtime/hex_digit.h"

#include <algorithm>
#include <cstring>

namespace pelmik
{

namespace
{

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArray trimBlanks(const QByteArray &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

bool isTokenChar(char c)
{
    const uchar u = uchar(c);
    if (u <= 0x20 || u >= 0x7f)
        return false;
    return !std::strchr("()<>@,;:\\\"/[]?={}", c);
}

// "HTTP/d.d SP ddd [SP reason]"; anything else is not an answer we can trust.
void parseStatusLine(const QByteArray &line, AnswerHead &head)
{
    const auto bad = [&] {
        return EMalformedAnswer(QStringLiteral("Invalid status line in the server's answer"));
    };
    if (line.size() < 12 || !line.startsWith("HTTP/") || !isDigit(line[5]) || line[6] != '.' ||
        !isDigit(line[7]) || line[8] != ' ' || !isDigit(line[9]) || !isDigit(line[10]) ||
        !isDigit(line[11]))
        throw bad();
    if (line.size() > 12 && line[12] != ' ')
        throw bad();
    head.statusLine = line;
    head.versionMajor = line[5] - '0';
    head.versionMinor = line[7] - '0';
    head.status = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
}

qint64 parseContentLength(const QList<QByteArray> &values)
{
    qint64 length = -1;
    for (const QByteArray &value : values) {
        for (const QByteArray &part : value.split(',')) {
            const QByteArray digits = trimBlanks(part);
            if (digits.isEmpty())
                throw EMalformedAnswer(QStringLiteral("Invalid Content-Length in the answer"));
            qint64 n = 0;
            for (char c : digits) {
                if (!isDigit(c))
                    throw EMalformedAnswer(QStringLiteral("Invalid Content-Length in the answer"));
                if (n > (std::numeric_limits<qint64>::max() - (c - '0')) / 10)
                    throw EMalformedAnswer(
                        QStringLiteral("Content-Length out of range in the answer"));
                n = n * 10 + (c - '0');
            }
            if (length >= 0 && n != length)
                throw EMalformedAnswer(QStringLiteral("Conflicting Content-Length in the answer"));
            length = n;
        }
    }
    return length;
}

} // namespace

QList<QByteArray> AnswerHead::values(const QByteArray &lowerName) const
{
    QList<QByteArray> out;
    for (const auto &[name, value] : headers)
        if (name == lowerName)
            out.append(value);
    return out;
}

bool AnswerHead::hasToken(const QByteArray &lowerName, const QByteArray &lowerToken) const
{
    for (const auto &[name, value] : headers)
        if (name == lowerName)
            for (const QByteArray &part : value.split(','))
                if (trimBlanks(part).toLower() == lowerToken)
                    return true;
    return false;
}

qsizetype HttpAnswerReader::fill()
{
    constexpr qsizetype Step = 1 << 14;
    // The buffer keeps its block from read to read: an answer that arrives a
    // few bytes at a time must not cost a fresh block per read. The unread
    // rest moves to the front only once there is a block's worth before it.
    if (m_pos > 0 && (m_pos == m_buf.size() || m_pos > Step)) {
        const qsizetype rest = m_buf.size() - m_pos;
        std::memmove(m_buf.data(), m_buf.constData() + m_pos, size_t(rest));
        m_buf.resize(rest);
        m_pos = 0;
    }
    const qsizetype old = m_buf.size();
    m_buf.resize(old + Step);
    const qsizetype n = m_source.read(m_buf.data() + old, Step);
    m_buf.resize(old + n);
    m_received += n;
    return n;
}

bool HttpAnswerReader::readLine(QByteArray &line)
{
    for (;;) {
        const char *start = m_buf.constData() + m_pos;
        const qsizetype avail = m_buf.size() - m_pos;
        const void *lf = m_scanned < avail
                             ? std::memchr(start + m_scanned, '\n', size_t(avail - m_scanned))
                             : nullptr;
        if (lf) {
            qsizetype len = static_cast<const char *>(lf) - start;
            line = QByteArray(start, len);
            m_pos += len + 1;
            m_scanned = 0;
            if (line.endsWith('\r'))
                line.chop(1);
            if (line.size() > MaxLineLength)
                throw ELineTooLong();
            if (line.contains('\0'))
                throw EMalformedAnswer(QStringLiteral("NUL byte in the server's answer"));
            // A lone CR must never end a line, or a header could be smuggled
            // past the framing.
            if (line.contains('\r'))
                throw EMalformedAnswer(QStringLiteral("Stray CR in the server's answer"));
            return true;
        }
        m_scanned = avail;
        // The line's bytes plus a possible CR before its LF.
        if (avail > MaxLineLength + 1)
            throw ELineTooLong();
        if (fill() == 0)
            return false;
    }
}

void HttpAnswerReader::countHeadLine(const QByteArray &line)
{
    ++m_headLines;
    m_headBytes += line.size() + 2;
    if (m_headLines > MaxHeadLines || m_headBytes > MaxHeadBytes)
        throw EMalformedAnswer(QStringLiteral("Too many header lines in the server's answer"));
}

AnswerHead HttpAnswerReader::readHead()
{
    for (;;) {
        AnswerHead head;
        QByteArray line;
        if (!readLine(line))
            throw EConnectionClosed();
        countHeadLine(line);
        parseStatusLine(line, head);
        const bool success = head.status >= 200 && head.status <= 299;

        bool first = true;
        bool lastKept = false; // whether a continuation has a header to join
        for (;;) {
            if (!readLine(line)) {
                if (success)
                    throw EUndefinedSituation();
                throw EConnectionClosed();
            }
            countHeadLine(line);
            if (line.isEmpty())
                break;
            if (isBlank(line[0])) {
                if (first)
                    throw EMalformedAnswer(
                        QStringLiteral("Continuation line after the status line"));
                if (lastKept) {
                    QByteArray &value = head.headers.last().second;
                    const QByteArray more = trimBlanks(line);
                    if (!more.isEmpty()) {
                        if (!value.isEmpty())
                            value += ' ';
                        value += more;
                    }
                }
            } else {
                // Lines without a proper name are skipped: never use them for
                // framing.
                const qsizetype colon = line.indexOf(':');
                lastKept = colon > 0;
                for (qsizetype i = 0; lastKept && i < colon; ++i)
                    lastKept = isTokenChar(line[i]);
                if (lastKept)
                    head.headers.append(
                        {line.left(colon).toLower(), trimBlanks(line.mid(colon + 1))});
            }
            first = false;
        }

        if (head.status == 101)
            throw EMalformedAnswer(QStringLiteral("Unexpected protocol switch in the answer"));
        if (head.status >= 100 && head.status <= 199)
            continue;
        return head;
    }
}

qsizetype HttpAnswerReader::appendFromSource(QByteArray &out, qsizetype most)
{
    // Room grows with the bytes that have come, never with what the head
    // claims: an answer that announces 64 MiB and sends five bytes costs a
    // small block. Doubling keeps a long body from copying itself each time.
    constexpr qsizetype FirstRoom = 1 << 14;
    constexpr qsizetype LeastRead = 1 << 10;
    const qsizetype old = out.size();
    if (out.capacity() - old < LeastRead)
        out.reserve(old + std::max(old, FirstRoom));
    const qsizetype step = std::min(most, out.capacity() - old);
    out.resize(old + step);
    const qsizetype n = m_source.read(out.data() + old, step);
    out.resize(old + n);
    m_received += n;
    return n;
}

void HttpAnswerReader::readExact(qsizetype count, QByteArray &out)
{
    const qsizetype take = std::min(count, m_buf.size() - m_pos);
    out.append(m_buf.constData() + m_pos, take);
    m_pos += take;
    count -= take;
    while (count > 0) {
        const qsizetype n = appendFromSource(out, count);
        if (n == 0)
            throw EConnectionClosed();
        count -= n;
    }
}

void HttpAnswerReader::readChunked(QByteArray &out)
{
    QByteArray line;
    for (;;) {
        if (!readLine(line))
            throw EConnectionClosed();
        qsizetype i = 0;
        while (i < line.size() && line[i] == '0')
            ++i;
        qint64 size = 0;
        int digits = 0;
        for (; i < line.size() && hexDigitValue(static_cast<unsigned char>(line[i])) >= 0; ++i) {
            if (++digits > 15)
                throw EMalformedAnswer(QStringLiteral("Chunk size out of range in the answer"));
            size = size * 16 + hexDigitValue(static_cast<unsigned char>(line[i]));
        }
        if (i == 0)
            throw EMalformedAnswer(QStringLiteral("Invalid chunk size in the answer"));
        while (i < line.size() && isBlank(line[i]))
            ++i;
        if (i < line.size() && line[i] != ';')
            throw EMalformedAnswer(QStringLiteral("Invalid chunk size in the answer"));

        if (size == 0) {
            // Trailers carry nothing a page needs; they only count against
            // the limits.
            for (;;) {
                if (!readLine(line))
                    throw EConnectionClosed();
                countHeadLine(line);
                if (line.isEmpty())
                    return;
            }
        }
        if (out.size() + size > MaxPageSize)
            throw EPageTooLarge();
        readExact(qsizetype(size), out);
        if (!readLine(line))
            throw EConnectionClosed();
        if (!line.isEmpty())
            throw EMalformedAnswer(QStringLiteral("Chunk data not followed by CR LF"));
    }
}

void HttpAnswerReader::readToClose(QByteArray &out)
{
    out.append(m_buf.constData() + m_pos, m_buf.size() - m_pos);
    m_pos = m_buf.size();
    for (;;) {
        if (out.size() > MaxPageSize)
            throw EPageTooLarge();
        const qsizetype n = appendFromSource(out, MaxPageSize + 1 - out.size());
        // Here the end of the connection is the end of the page, so an end
        // the server did not confirm may leave half a page: searched for the
        // marker, it would mark its entry bad.
        if (n == 0 && m_source.endUnconfirmed())
            throw ETlsError(QStringLiteral(
                "SSL error: the connection ended without close_notify, the page is cut off"));
        if (n == 0)
            return;
    }
}

QByteArray HttpAnswerReader::readBody(const AnswerHead &head)
{
    QByteArray body;
    readBody(head, body);
    return body;
}

void HttpAnswerReader::readBody(const AnswerHead &head, QByteArray &body)
{
    body.resize(0);
    // Only "close" ends a connection; an HTTP/1.0 answer without it is kept
    // too, and the probe before the next fetch finds it if the server closed.
    m_reusable =
        !head.hasToken("connection", "close") && !head.hasToken("proxy-connection", "close");

    QList<QByteArray> codings;
    for (const QByteArray &value : head.values("transfer-encoding"))
        for (const QByteArray &part : value.split(','))
            if (const QByteArray c = trimBlanks(part).toLower(); !c.isEmpty())
                codings.append(c);
    const QList<QByteArray> lengths = head.values("content-length");

    if (head.status == 204) {
        // No body, whatever the head claims; bytes the server may send anyway
        // must not be taken for the next answer.
        if (!codings.isEmpty() || !lengths.isEmpty())
            m_reusable = false;
    } else if (!codings.isEmpty()) {
        if (codings != QList<QByteArray>{"chunked"})
            throw EMalformedAnswer(QStringLiteral("Unsupported transfer coding in the answer"));
        if (!lengths.isEmpty())
            m_reusable = false;
        readChunked(body);
    } else if (!lengths.isEmpty()) {
        const qint64 length = parseContentLength(lengths);
        if (length > MaxPageSize)
            throw EPageTooLarge();
        body.reserve(qsizetype(std::min<qint64>(length, TrustedLength)));
        readExact(qsizetype(length), body);
    } else {
        readToClose(body);
        m_reusable = false;
    }
    if (m_pos < m_buf.size())
        m_reusable = false;
}

void judgeAnswer(const AnswerHead &head)
{
    const QList<QByteArray> locations = head.values("location");
    const bool redirected = std::any_of(locations.cbegin(), locations.cend(),
                                        [](const QByteArray &l) { return !l.isEmpty(); });
    if (redirected || head.status < 200 || head.status > 299)
        throw EHttpStatusError(head.statusLine, head.status);
    // The request asks for no compression, and a compressed page would be
    // searched for the marker as compressed bytes and its entry marked bad.
    for (const QByteArray &value : head.values("content-encoding")) {
        const QByteArray coding = value.trimmed();
        if (!coding.isEmpty() && coding.compare("identity", Qt::CaseInsensitive) != 0)
            throw EMalformedAnswer(QStringLiteral("Unsupported content encoding: ") +
                                   displayText(coding));
    }
}

} // namespace pelmik
