// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "runtime/display_text.h"

#include "runtime/utf8_blocks.h"

#include <QStringDecoder>

namespace pelmik
{

namespace
{

QString decodeAs(QByteArrayView bytes, bool utf8)
{
    if (utf8)
        return QString::fromUtf8(bytes);
    QStringDecoder cp1251("windows-1251");
    if (cp1251.isValid())
        return cp1251.decode(bytes);
    // Without ICU no Windows-1251 decoder exists; Latin-1 at least keeps one
    // character a byte and never fails.
    return QString::fromLatin1(bytes);
}

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The length of the first `count` characters of text, a surrogate pair
// counting as one; -1 when text holds no more than that many.
qsizetype lengthOfFirst(const QString &text, qsizetype count)
{
    qsizetype at = 0;
    for (qsizetype n = 0; n < count; ++n) {
        if (at >= text.size())
            return -1;
        at += (text.at(at).isHighSurrogate() && at + 1 < text.size()) ? 2 : 1;
    }
    return at < text.size() ? at : -1;
}

} // namespace

PELMIK_VECTOR_CLONES bool isUtf8Text(QByteArrayView bytes)
{
    using namespace utf8_blocks;
    Block faults = {};
    qsizetype blocks = 0;
    forEachBlock(
        bytes, [&](const Block &c, const unsigned char *at, qsizetype)
                   __attribute__((always_inline)) {
                       addFaults(faults, c, at);
                       // Text that is not UTF-8 usually shows it at its first letter: the
                       // rest of a long entry need not be read.
                       return ++blocks % 64 != 0 || !any(faults);
                   });
    return !any(faults);
}

QString displayText(QByteArrayView bytes)
{
    return decodeAs(bytes, isUtf8Text(bytes));
}

QString clippedDisplayText(QByteArrayView bytes, bool utf8, qsizetype limit)
{
    // A character takes at most four bytes in UTF-8 and one in Windows-1251:
    // this prefix holds limit + 1 characters whenever the bytes do, which is
    // all the clip needs to know.
    const qsizetype enough = utf8 ? 4 * (limit + 1) : limit + 1;
    QByteArrayView prefix = bytes.first(qMin(enough, bytes.size()));
    if (utf8 && prefix.size() < bytes.size()) {
        // Cut before the sequence the prefix ends in the middle of, so that
        // the prefix stays valid UTF-8 and is decoded as the whole would be.
        qsizetype cut = prefix.size();
        while (cut > 0 && isContinuationByte(bytes.at(cut)))
            --cut;
        prefix = prefix.first(cut);
    }
    QString text = decodeAs(prefix, utf8);
    const qsizetype shown = lengthOfFirst(text, limit);
    if (shown < 0)
        return text;
    text.truncate(shown);
    text += QChar(0x2026);
    return text;
}

QString clippedDisplayText(QByteArrayView bytes, qsizetype limit)
{
    return clippedDisplayText(bytes, isUtf8Text(bytes), limit);
}

} // namespace pelmik
