// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "runtime/int_field.h"

#include "runtime/errors.h"
#include "runtime/hex_digit.h"

namespace pelmik
{

namespace
{

[[noreturn]] void fail(const QString &text)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

} // namespace

qint32 StrToInt(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;

    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }

    bool hex = false;
    if (i < n && (text[i] == QLatin1Char('$') || text[i] == QLatin1Char('x') ||
                  text[i] == QLatin1Char('X'))) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0') &&
               (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }

    if (i >= n)
        fail(text);

    quint64 value = 0;
    for (; i < n; ++i) {
        const int digit =
            hex ? hexDigitValue(text[i].unicode())
                : (text[i].isDigit() && text[i].unicode() < 128 ? text[i].unicode() - '0' : -1);
        if (digit < 0)
            fail(text);
        value = value * (hex ? 16 : 10) + quint64(digit);
        // Leading zeros are fine; the value itself must fit.
        if (hex ? value > 0xFFFFFFFFull : value > (negative ? 0x80000000ull : 0x7FFFFFFFull))
            fail(text);
    }

    if (hex) {
        // A hexadecimal number is a 32-bit pattern; the sign negates the
        // pattern's signed value, wrapping as 32-bit arithmetic does.
        const quint32 pattern = quint32(value);
        return qint32(negative ? quint32(0u - pattern) : pattern);
    }
    return negative ? qint32(-qint64(value)) : qint32(value);
}

} // namespace pelmik
