// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Many byte strings in one buffer. A QByteArray per entry costs more than the
// entry itself for a million short addresses; here each entry costs its bytes
// plus one end offset.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace pelmik
{

class PackedTexts
{
public:
    qsizetype count() const { return m_ends.size(); }
    bool isEmpty() const { return m_ends.isEmpty(); }
    // The entry's bytes; valid until the next change.
    QByteArrayView at(qsizetype index) const;
    // Every entry's bytes one after another, and where each ends: for a pass
    // over a million entries without a check of each index.
    const char *constBytes() const { return m_bytes.constData(); }
    const qsizetype *ends() const { return m_ends.constData(); }

    void append(QByteArrayView text);
    void reserve(qsizetype bytes);
    void reserveEntries(qsizetype entries);
    qsizetype entryCapacity() const { return m_ends.capacity(); }
    // Gives back what reserve() took beyond the texts' size, and what
    // reserveEntries() took beyond their count when that is much.
    void squeeze();
    void clear();
    // Heap bytes held by the texts and the offsets.
    qsizetype bytesHeld() const;

    // Bytes after the last entry, not yet an entry: a reader writes a file
    // straight in here and cuts it into entries in place.
    // Adds `size` bytes of undefined content; returns where they start.
    char *grow(qsizetype size);
    qsizetype byteCount() const { return m_bytes.size(); }
    qsizetype byteCapacity() const { return m_bytes.capacity(); }
    char *bytes() { return m_bytes.data(); }
    // Where the next entry starts: the end of the last one.
    qsizetype lastEnd() const { return m_ends.isEmpty() ? 0 : m_ends.constLast(); }
    // Keeps [lastEnd(), end) as the next entry.
    void commit(qsizetype end) { m_ends.append(end); }
    // Drops every byte from `size` on; never one of an entry.
    void truncateBytes(qsizetype size) { m_bytes.truncate(size); }
    void discardPending() { truncateBytes(lastEnd()); }

private:
    QByteArray m_bytes;
    QList<qsizetype> m_ends; // entry i is m_bytes[m_ends[i-1], m_ends[i])
};

} // namespace pelmik
