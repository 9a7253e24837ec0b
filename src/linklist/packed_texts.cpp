#include "packed_texts.h"

QByteArrayView PackedTexts::at(qsizetype index) const
{
    const qsizetype begin = index == 0 ? 0 : m_ends.at(index - 1);
    return QByteArrayView(m_bytes.constData() + begin, m_ends.at(index) - begin);
}

void PackedTexts::append(QByteArrayView text)
{
    discardPending();
    m_bytes.append(text);
    commit(m_bytes.size());
}

void PackedTexts::reserve(qsizetype bytes)
{
    m_bytes.reserve(bytes);
}

void PackedTexts::squeeze()
{
    m_bytes.squeeze();
    // The ends are reserved from a close estimate of their count: copying a
    // million of them to give back a few percent is not worth it.
    if (m_ends.capacity() - m_ends.size() > m_ends.size() / 8 + 64)
        m_ends.squeeze();
}

void PackedTexts::clear()
{
    m_bytes = QByteArray();
    m_ends = QList<qsizetype>();
}

qsizetype PackedTexts::bytesHeld() const
{
    return m_bytes.capacity() + m_ends.capacity() * qsizetype(sizeof(qsizetype));
}

char *PackedTexts::grow(qsizetype size)
{
    const qsizetype old = m_bytes.size();
    // More than was reserved (a file that grew while read): at least double,
    // so that a long read does not copy the bytes over and over.
    if (m_bytes.capacity() - old < size)
        m_bytes.reserve(qMax(old + size, 2 * m_bytes.capacity()));
    m_bytes.resize(old + size);
    return m_bytes.data() + old;
}
