// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the tests of the link file and of the window's file commands start
// from and look at: files written and read whole, the list's entries, and a
// list with a mark and a selection that a failed load must leave as it was.
#pragma once

#include "linklist/link_list.h"

#include <QFile>
#include <QList>
#include <QtTest>

namespace pelmik
{

using Entries = QList<QByteArray>;

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

inline Entries entries(const LinkList &list)
{
    Entries result;
    for (int i = 0; i < list.count(); ++i)
        result.append(list.text(i));
    return result;
}

// Three entries, the second marked, the third selected.
inline void fillMarked(LinkList &list)
{
    list.append("kept-1.example");
    list.append("kept-2.example");
    list.append("kept-3.example");
    list.setBad(1);
    list.setItemIndex(2);
}

inline void verifyMarkedUntouched(const LinkList &list)
{
    QCOMPARE(entries(list), Entries({"kept-1.example", "kept-2.example", "kept-3.example"}));
    QVERIFY(!list.isBad(0));
    QVERIFY(list.isBad(1));
    QVERIFY(!list.isBad(2));
    QCOMPARE(list.itemIndex(), 2);
}

} // namespace pelmik
