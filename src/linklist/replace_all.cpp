// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "linklist/replace_all.h"

#include <cstring>

namespace pelmik
{

QByteArray ReplaceAll(const QByteArray &text, const QByteArray &pattern,
                      const QByteArray &replacement)
{
    if (pattern.isEmpty() || text.isEmpty())
        return text;
    qsizetype from = 0;
    qsizetype at = text.indexOf(pattern, from);
    if (at < 0)
        return text;

    QByteArray out;
    out.reserve(text.size());
    do {
        out.append(text.constData() + from, at - from);
        out.append(replacement);
        from = at + pattern.size();
        at = text.indexOf(pattern, from);
    } while (at >= 0);
    out.append(text.constData() + from, text.size() - from);
    return out;
}

namespace
{

// The first occurrence of a non-empty pattern in [data, data + size), or -1.
// By hand rather than QByteArrayView::indexOf: lines are short, and the
// search's own setting up cost more than the search itself, twice a line.
qsizetype find(const char *data, qsizetype size, QByteArrayView pattern)
{
    const qsizetype starts = size - pattern.size() + 1; // places a match can start
    const char *p = data;
    while (p < data + starts) {
        p = static_cast<const char *>(std::memchr(p, pattern[0], size_t(data + starts - p)));
        if (!p)
            return -1;
        if (std::memcmp(p + 1, pattern.data() + 1, size_t(pattern.size() - 1)) == 0)
            return p - data;
        ++p;
    }
    return -1;
}

} // namespace

// The first removal's output is written out run by run, and the second
// removal runs on it as it is written: each run is searched for `second`
// together with the bytes before it that a match could start in. A match may
// not begin before the end of the last one removed, as ReplaceAll never
// searches again what lies before its last replacement. Matches of a fixed
// length that start further left end earlier, so the first one found is the
// leftmost, as ReplaceAll finds it.
qsizetype RemoveBothInPlace(char *data, qsizetype size, QByteArrayView first, QByteArrayView second)
{
    if (size == 0)
        return 0;
    qsizetype in = 0;
    qsizetype out = 0;
    qsizetype guard = 0; // where the second pattern may next start
    for (;;) {
        const qsizetype at = first.isEmpty() ? -1 : find(data + in, size - in, first);
        const qsizetype runEnd = at < 0 ? size : in + at;
        const qsizetype runStart = out;
        if (out != in)
            std::memmove(data + out, data + in, size_t(runEnd - in));
        out += runEnd - in;
        if (!second.isEmpty()) {
            qsizetype from = qMax(guard, runStart - (second.size() - 1));
            qsizetype match;
            while ((match = find(data + from, out - from, second)) >= 0) {
                match += from;
                const qsizetype rest = match + second.size();
                std::memmove(data + match, data + rest, size_t(out - rest));
                out -= second.size();
                guard = from = match;
            }
        }
        if (at < 0)
            return out;
        in = runEnd + first.size();
    }
}

} // namespace pelmik
