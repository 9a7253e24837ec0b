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
    commitPending();
}

void PackedTexts::reserve(qsizetype bytes)
{
    m_bytes.reserve(bytes);
}

void PackedTexts::squeeze()
{
    m_bytes.squeeze();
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

void PackedTexts::extendPending(QByteArrayView bytes)
{
    m_bytes.append(bytes);
}
