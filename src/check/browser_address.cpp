// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "check/browser_address.h"

#include "check/percent_encoding.h"
#include "check/query_url.h"
#include "runtime/display_text.h"
#include "runtime/hex_digit.h"
#include "runtime/utf8_blocks.h"

#include <array>
#include <cstring>

namespace pelmik
{

namespace
{

bool mustEscape(unsigned char c)
{
    return c <= 0x20 || c >= 0x7F || QByteArrayView("\"<>\\^`{|}").contains(char(c));
}

bool startsEscape(QByteArrayView text, qsizetype at)
{
    return at + 2 < text.size() && hexDigitValue(text.at(at + 1)) >= 0 &&
           hexDigitValue(text.at(at + 2)) >= 0;
}

bool escapesAt(QByteArrayView utf8, qsizetype at)
{
    const auto c = static_cast<unsigned char>(utf8[at]);
    return (c == '%' && !startsEscape(utf8, at)) || mustEscape(c);
}

// The encoded form, in a buffer of its exact size.
QByteArray encodedForm(QByteArrayView utf8)
{
    QByteArray out(percentEncodedSize(utf8, escapesAt), Qt::Uninitialized);
    writePercentEncoded(out.data(), utf8, escapesAt);
    return out;
}

// The characters one byte of an address takes in the view's address, by the
// rule's choice for the whole address. A "%" counts as "%25" here; the escapes
// it starts are counted apart.
struct ByteWidths {
    std::array<quint8, 256> utf8;
    std::array<quint8, 256> cp1251;
};

const ByteWidths &byteWidths()
{
    static const ByteWidths widths = [] {
        ByteWidths w;
        for (int c = 0; c < 256; ++c) {
            w.utf8[c] = mustEscape(c) || c == '%' ? 3 : 1;
            // A Windows-1251 byte becomes a character of two or three UTF-8
            // bytes, each escaped.
            w.cp1251[c] = c < 0x80
                              ? w.utf8[c]
                              : quint8(3 * displayText(QByteArray(1, char(c))).toUtf8().size());
        }
        return w;
    }();
    return widths;
}

bool isUnreserved(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Each "%" that starts an escape: kept as its three characters, not "%25"
// followed by two, and QUrl writes an escaped unreserved character as the
// character itself.
qsizetype escapeSavings(QByteArrayView bytes)
{
    qsizetype saved = 0;
    const char *const begin = bytes.data();
    const char *const end = begin + bytes.size();
    for (const char *p = begin;
         (p = static_cast<const char *>(std::memchr(p, '%', size_t(end - p)))) != nullptr; ++p) {
        const qsizetype at = p - begin;
        if (!startsEscape(bytes, at))
            continue;
        saved += 2;
        if (isUnreserved(hexDigitValue(p[1]) * 16 + hexDigitValue(p[2])))
            saved += 2;
    }
    return saved;
}

// Four sums side by side: one sum waits on each addition before the next,
// and an entry can be tens of megabytes.
qsizetype widthSum(QByteArrayView bytes, const std::array<quint8, 256> &width)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        s0 += width[p[i]];
        s1 += width[p[i + 1]];
        s2 += width[p[i + 2]];
        s3 += width[p[i + 3]];
    }
    for (; i < n; ++i)
        s0 += width[p[i]];
    return s0 + s1 + s2 + s3;
}

// What one look at an address's bytes tells: whether they are UTF-8, and if
// so, how many of them take three characters (by the UTF-8 widths above, with
// the query's own escapes when `query`), and whether any "%" is among them.
struct Census {
    bool utf8 = true;
    qsizetype escaped = 0;
    bool percent = false;
};

// The widths table summed byte by byte took as long again as the UTF-8 check,
// and the "%" search a third look: over an entry of 20 MB both ride on the
// check's one pass. The bytes that take three characters are those of the
// UTF-8 table above, written out as comparisons (the tests compare every
// byte's count with the address QUrl makes).
PELMIK_VECTOR_CLONES Census census(QByteArrayView bytes, bool query)
{
    using namespace utf8_blocks;
    Census found;
    Block faults = {}, percent = {}, counts = {};
    Block lane;
    for (int i = 0; i < BlockSize; ++i)
        lane[i] = static_cast<unsigned char>(i);
    qsizetype blocks = 0;
    forEachBlock(
        bytes, [&](const Block &c, const unsigned char *at,
                   qsizetype real) __attribute__((always_inline)) {
            addFaults(faults, c, at);
            using Signed = signed char __attribute__((vector_size(BlockSize)));
            // Signed, every byte from 0x80 up is below 0x21 with the blanks
            // and control bytes; 0x7B to 0x7F but "~" are "{|}" and DEL. One
            // comparison takes two bytes that differ in one bit: "<" and ">"
            // (0x3C, 0x3E), "\\" and "^" (0x5C, 0x5E), '"' and "#" (0x22,
            // 0x23); "%" and "&" (0x25, 0x26) are a range.
            const Block isPercent = Block(c == '%');
            const Block pairs = c | 2;
            Block three = Block(Signed(c) < 0x21) | (Block(Signed(c) > 0x7A) & ~Block(c == '~')) |
                          Block(pairs == '>') | Block(pairs == '^') | Block(c == '`');
            if (query)
                three |= Block((c | 1) == '#') | Block(Block(c - '%') < 2) | Block(c == '+');
            else
                three |= Block(c == '"') | isPercent;
            if (real < BlockSize)
                three &= Block(lane < static_cast<unsigned char>(real));
            counts -= three;
            percent |= isPercent;
            // A byte counter holds 255 blocks.
            if (++blocks % 255 == 0) {
                for (int i = 0; i < BlockSize; ++i)
                    found.escaped += counts[i];
                counts = Block{};
                if (any(faults))
                    return false;
            }
            return true;
        });
    for (int i = 0; i < BlockSize; ++i)
        found.escaped += counts[i];
    found.utf8 = !any(faults);
    found.percent = any(percent);
    return found;
}

} // namespace

QUrl browserUrl(QByteArrayView address)
{
    // Valid UTF-8 is its own UTF-8: no trip through a QString.
    if (isUtf8Text(address))
        return QUrl::fromEncoded(encodedForm(address), QUrl::StrictMode);
    return QUrl::fromEncoded(encodedForm(displayText(address).toUtf8()), QUrl::StrictMode);
}

qsizetype browserAddressLength(QByteArrayView address)
{
    const Census found = census(address, false);
    if (!found.utf8)
        return widthSum(address, byteWidths().cp1251) - escapeSavings(address);
    return address.size() + 2 * found.escaped - (found.percent ? escapeSavings(address) : 0);
}

qsizetype queryAddressLength(QByteArrayView entry)
{
    // The bytes MakeQueryUrl escapes are three characters each; its escapes
    // are of characters that are not unreserved, so QUrl keeps them, and none
    // of them is a hex digit, so no "%" of the entry starts an escape with
    // them. The constant parts are plain ASCII, and they change neither the
    // rule's choice nor an escape at the entry's ends: both copies are
    // followed by "%".
    const Census found = census(entry, true);
    qsizetype part;
    if (found.utf8) {
        part = entry.size() + 2 * found.escaped - (found.percent ? escapeSavings(entry) : 0);
    } else {
        std::array<quint8, 256> width = byteWidths().cp1251;
        for (int c = 0; c < 256; ++c)
            if (queryEscapes(c))
                width[c] = 3;
        part = widthSum(entry, width) - escapeSavings(entry);
    }
    return MakeQueryUrl({}).size() + 2 * part;
}

QString lengthRefusal(qsizetype length)
{
    if (length <= MaxBrowserAddress)
        return QString();
    return QStringLiteral("The address is %1 characters long; the browser view takes at most %2")
        .arg(length)
        .arg(MaxBrowserAddress);
}

// Counting the escapes of an entry of tens of megabytes would only make the
// number in the message exact, while the user waits on Next.
QString queryLengthRefusal(QByteArrayView entry)
{
    const qsizetype least = MakeQueryUrl({}).size() + 2 * entry.size();
    if (least <= MaxBrowserAddress)
        return lengthRefusal(queryAddressLength(entry));
    return QStringLiteral(
               "The address is at least %1 characters long; the browser view takes at most %2")
        .arg(least)
        .arg(MaxBrowserAddress);
}

QString browserRefusal(const QUrl &target)
{
    if (target.isValid() && !target.isRelative())
        return QString();
    QString why = target.errorString();
    while (!why.isEmpty() && (why.back() == QLatin1Char(' ') || why.back() == QLatin1Char('.')))
        why.chop(1);
    return why.isEmpty() ? QStringLiteral("Invalid address") : why;
}

} // namespace pelmik
