// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The entries whose query addresses both the address's own test and the
// test through the real browser view check: the entry, and its part of the
// address the view is handed and then asks for on the wire.
#pragma once

#include <QtTest>

namespace pelmik
{

inline void addQueryAddressRows()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QByteArray>("encoded");

    const QByteArray cyrillic("%D0%BF%D1%80%D0%B8%D0%BC%D0%B5%D1%80.%D1%80%D1%84");
    QTest::newRow("utf-8 letters") << QByteArray("пример.рф") << cyrillic;
    QTest::newRow("windows-1251 letters")
        << QByteArray("\xef\xf0\xe8\xec\xe5\xf0.\xf0\xf4") << cyrillic;
    QTest::newRow("ampersand") << QByteArray("a.example/?x=1&y=2")
                               << QByteArray("a.example/?x=1%26y=2");
    QTest::newRow("stray percent") << QByteArray("a.example/%zz") << QByteArray("a.example/%25zz");
    // QUrl holds an escaped unreserved character as the character itself and
    // writes escapes in capitals; both forms mean the same address.
    QTest::newRow("escape kept") << QByteArray("a.example/%41%E2") << QByteArray("a.example/A%E2");
}

} // namespace pelmik
