// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "linklist/link_lines.h"

#include "linklist/replace_all.h"

#include <algorithm>
#include <cstring>

namespace pelmik
{

namespace
{
constexpr char EndMark = 26;
constexpr qsizetype ShortestEntry = 4;
// The most ends reserved ahead, 64 MB of them: past it the list grows as
// entries come, which for a file that long costs little beside reading it.
constexpr qsizetype MostEndsReserved = qsizetype(1) << 23;
} // namespace

// The entries kept from the first block, scaled to the whole file. Blank and
// short lines count for nothing, since they keep nothing: a file that begins
// with a megabyte of them must not reserve an end for each. And a kept line
// has four bytes besides CRs and its line end (the last line may lack one),
// so no file holds more than (size + 1) / 5 entries.
qsizetype LinkLines::endsToReserve(qsizetype keptInBlock, qsizetype blockSize, qsizetype fileSize)
{
    if (blockSize <= 0 || fileSize <= 0)
        return 0;
    const double scaled = double(keptInBlock) * double(fileSize) / double(blockSize) * 1.05 + 64;
    const double fileHolds = double((fileSize + 1) / (ShortestEntry + 1));
    return qsizetype(std::min({scaled, fileHolds, double(MostEndsReserved)}));
}

void LinkLines::reserve(qsizetype fileSize)
{
    m_fileSize = fileSize;
    m_entries.reserve(fileSize + 1);
}

void LinkLines::feed(QByteArrayView block)
{
    if (m_endMark)
        return;
    qsizetype size = block.size();
    char *area = readArea(&size);
    std::memcpy(area, block.data(), size_t(size));
    takeRead(size);
    if (size < block.size())
        feed(block.sliced(size));
}

char *LinkLines::readArea(qsizetype *size)
{
    m_areaStart = m_entries.byteCount();
    // What is left of the reservation is used up first; the reserve was made
    // one byte larger than the file, so that the read that finds its end
    // does not grow the buffer.
    const qsizetype room = m_entries.byteCapacity() - m_areaStart;
    if (room > 0)
        *size = qMin(*size, room);
    return m_entries.grow(*size);
}

void LinkLines::takeRead(qsizetype got)
{
    m_entries.truncateBytes(m_areaStart + got);
    const bool first = !m_endsReserved && got > 0;
    take(m_areaStart);
    if (!first)
        return;
    // The ends are reserved once, from the first block's entries: growing a
    // list of a million ends copies it again and again.
    m_endsReserved = true;
    if (m_fileSize > got)
        m_entries.reserveEntries(endsToReserve(m_entries.count(), got, m_fileSize));
}

// Cuts the bytes from `from` on into lines where they lie: each line's bytes,
// without CRs and cleaned, move down to follow the entry before it.
void LinkLines::take(qsizetype from)
{
    if (m_endMark) {
        m_entries.truncateBytes(from);
        return;
    }
    char *const base = m_entries.bytes();
    const char *mark = static_cast<const char *>(
        std::memchr(base + from, EndMark, size_t(m_entries.byteCount() - from)));
    const qsizetype end = mark ? mark - base : m_entries.byteCount();
    qsizetype in = from;
    qsizetype out = from;
    while (in < end) {
        const char *lf = static_cast<const char *>(std::memchr(base + in, '\n', size_t(end - in)));
        const qsizetype stop = lf ? lf - base : end;
        while (in < stop) {
            const char *cr =
                static_cast<const char *>(std::memchr(base + in, '\r', size_t(stop - in)));
            const qsizetype runEnd = cr ? cr - base : stop;
            if (out != in)
                std::memmove(base + out, base + in, size_t(runEnd - in));
            out += runEnd - in;
            in = cr ? runEnd + 1 : stop;
        }
        if (lf) {
            out = endLine(out);
            in = stop + 1;
        }
    }
    if (mark) {
        out = endLine(out);
        m_endMark = true;
    }
    m_entries.truncateBytes(out);
}

void LinkLines::finish()
{
    if (!m_endMark && m_entries.byteCount() > m_entries.lastEnd())
        m_entries.truncateBytes(endLine(m_entries.byteCount()));
}

// The line [lastEnd(), lineEnd) ends: kept as an entry, cleaned, or dropped.
// Returns where the next line's bytes go.
qsizetype LinkLines::endLine(qsizetype lineEnd)
{
    const qsizetype start = m_entries.lastEnd();
    // The length rule counts the line as read, before the removals.
    if (lineEnd - start < ShortestEntry)
        return start;
    const qsizetype size =
        RemoveBothInPlace(m_entries.bytes() + start, lineEnd - start, "www.", "http://");
    m_entries.commit(start + size);
    return start + size;
}

} // namespace pelmik
