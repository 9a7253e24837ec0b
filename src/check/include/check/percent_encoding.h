// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Percent-encoding for the two addresses the checks build, the query address
// and the browser view's form of it. Written by hand: Qt's encoders escape
// every "%" they meet, and both addresses carry escapes of their own that
// must pass unchanged.
#pragma once

#include <QByteArrayView>

#include <cstring>

namespace pelmik
{

// `escapes(bytes, i)` says whether the byte at i is written as "%XY"; it may
// look at the bytes around i.
template <typename Escapes> qsizetype percentEncodedSize(QByteArrayView bytes, Escapes escapes)
{
    qsizetype size = bytes.size();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (escapes(bytes, i))
            size += 2;
    return size;
}

// An empty view may have no data at all, and memcpy must not be given a null
// pointer even for no bytes.
inline char *copyRun(char *out, const char *from, qsizetype size)
{
    if (size > 0)
        std::memcpy(out, from, size_t(size));
    return out + size;
}

// Writes the bytes to out, each one that `escapes` picks as "%XY" in
// capitals, and returns the end of what it wrote: percentEncodedSize() bytes.
template <typename Escapes>
char *writePercentEncoded(char *out, QByteArrayView bytes, Escapes escapes)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (!escapes(bytes, i))
            continue;
        // The plain run before it goes in one copy.
        out = copyRun(out, bytes.data() + plainFrom, i - plainFrom);
        const auto c = static_cast<unsigned char>(bytes[i]);
        *out++ = '%';
        *out++ = Hex[c >> 4];
        *out++ = Hex[c & 0xF];
        plainFrom = i + 1;
    }
    return copyRun(out, bytes.data() + plainFrom, bytes.size() - plainFrom);
}

} // namespace pelmik
