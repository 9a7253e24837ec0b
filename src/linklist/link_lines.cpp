#include "link_lines.h"

#include "linklist/replace_all.h"

#include <cstring>

namespace
{
constexpr char EndMark = 26;
constexpr qsizetype ShortestEntry = 4;
} // namespace

void LinkLines::feed(QByteArrayView block)
{
    const char *p = block.data();
    const char *const end = p + block.size();
    while (p < end && !m_endMark) {
        const char *lf = static_cast<const char *>(std::memchr(p, '\n', end - p));
        const char *stop = lf ? lf : end;
        if (const void *mark = std::memchr(p, EndMark, stop - p)) {
            stop = static_cast<const char *>(mark);
            m_endMark = true;
        }
        // Copy the line's bytes without its CRs.
        while (p < stop) {
            const char *cr = static_cast<const char *>(std::memchr(p, '\r', stop - p));
            const char *runEnd = cr ? cr : stop;
            m_entries.extendPending(QByteArrayView(p, runEnd - p));
            p = cr ? cr + 1 : stop;
        }
        if (m_endMark) {
            endLine();
            return;
        }
        if (lf) {
            endLine();
            p = lf + 1;
        }
    }
}

void LinkLines::finish()
{
    if (!m_endMark && m_entries.pendingSize() > 0)
        endLine();
}

void LinkLines::endLine()
{
    // The length rule counts the line as read, before the removals.
    qsizetype size = m_entries.pendingSize();
    if (size >= ShortestEntry) {
        char *text = m_entries.pendingData();
        size = RemoveAllInPlace(text, size, "www.");
        size = RemoveAllInPlace(text, size, "http://");
        m_entries.truncatePending(size);
        m_entries.commitPending();
    } else {
        m_entries.discardPending();
    }
}
