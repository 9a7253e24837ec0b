// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "runtime/ansi_text.h"

#include <QList>
#include <QStringView>
#include <array>

namespace pelmik
{

namespace
{

// The upper half of Windows-1251 from 0x80 to 0xBF; 0 marks the one byte the
// code page leaves undefined. From 0xC0 on it is А..я in order. Written out
// because Qt's own encoder exists only where Qt was built with ICU, and there
// it writes its own substitute byte, not "?".
constexpr std::array<char16_t, 64> UpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

char ansiByte(uint c)
{
    if (c < 0x80)
        return char(c);
    if (c >= 0x0410 && c <= 0x044F)
        return char(0xC0 + (c - 0x0410));
    for (std::size_t i = 0; i < UpperHalf.size(); ++i)
        if (UpperHalf[i] != 0 && UpperHalf[i] == c)
            return char(0x80 + i);
    return '?';
}

} // namespace

QByteArray ansiText(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    // By code point: a character outside the BMP is one character, one "?".
    for (const uint c : QStringView(text).toUcs4())
        out += ansiByte(c);
    return out;
}

} // namespace pelmik
