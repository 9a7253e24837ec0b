// Many byte strings in one buffer. A QByteArray per entry costs more than the
// entry itself for a million short addresses; here each entry costs its bytes
// plus one end offset.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

class PackedTexts
{
public:
    qsizetype count() const { return m_ends.size(); }
    bool isEmpty() const { return m_ends.isEmpty(); }
    // The entry's bytes; valid until the next change.
    QByteArrayView at(qsizetype index) const;

    void append(QByteArrayView text);
    void reserve(qsizetype bytes);
    // Gives back what reserve() took beyond the texts' size.
    void squeeze();
    void clear();
    // Heap bytes held by the texts and the offsets.
    qsizetype bytesHeld() const;

    // An entry can be built piece by piece (a line that spans read blocks) and
    // then kept or dropped. The pending bytes follow the last entry.
    void extendPending(QByteArrayView bytes);
    qsizetype pendingSize() const { return m_bytes.size() - lastEnd(); }
    char *pendingData() { return m_bytes.data() + lastEnd(); }
    void truncatePending(qsizetype size) { m_bytes.truncate(lastEnd() + size); }
    void commitPending() { m_ends.append(m_bytes.size()); }
    void discardPending() { m_bytes.truncate(lastEnd()); }

private:
    qsizetype lastEnd() const { return m_ends.isEmpty() ? 0 : m_ends.constLast(); }

    QByteArray m_bytes;
    QList<qsizetype> m_ends; // entry i is m_bytes[m_ends[i-1], m_ends[i])
};
