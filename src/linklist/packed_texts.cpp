// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "linklist/packed_texts.h"

#include <cstdint>
#include <sys/mman.h>

namespace pelmik
{

namespace
{

// A loaded list's buffers are filled once, page by page, as the file is read:
// with 4 KB pages that is a page fault every 4 KB, which on a virtual machine
// costs more than reading the file. Where the system allows huge pages, one
// fault brings 2 MB. Only the whole huge pages inside the buffer are asked
// for; a refusal changes nothing but the speed.
void adviseHugePages(const void *data, qsizetype size)
{
    constexpr std::uintptr_t Huge = std::uintptr_t(2) << 20;
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (at + Huge - 1) & ~(Huge - 1);
    const std::uintptr_t end = (at + std::uintptr_t(size)) & ~(Huge - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace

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
    adviseHugePages(m_bytes.constData(), m_bytes.capacity());
}

void PackedTexts::reserveEntries(qsizetype entries)
{
    m_ends.reserve(entries);
    adviseHugePages(m_ends.constData(), m_ends.capacity() * qsizetype(sizeof(qsizetype)));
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

} // namespace pelmik
