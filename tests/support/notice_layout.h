// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where the notices stand, what they say and in which font: one table, for
// the notices' own test and for the window's.
#pragma once

#include "app/notice_texts.h"
#include "app/web_label.h"

#include <QLabel>
#include <QTextEdit>
#include <QtTest>

namespace pelmik
{

// Holds a Qt Test data table of expected widgets and the check that compares one row of it with a
// live form. addNoticeLayoutRows() belongs in a test's data function and verifyNoticeLayout() in
// the test function, because the second fetches by name and type the columns that the first
// declares. The two small readers allow for TVrWebLabel, which hands out its caption and font
// through its own members. A null text or family in a row leaves that property unchecked.
inline QString shownText(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *link = qobject_cast<TVrWebLabel *>(widget))
        return link->Caption();
    if (auto *edit = qobject_cast<QTextEdit *>(widget))
        return edit->toPlainText();
    return {};
}

inline QFont shownFont(QWidget *widget)
{
    if (auto *link = qobject_cast<TVrWebLabel *>(widget))
        return link->FontLeave().font;
    return widget->font();
}

// The columns and rows; a row's parent is empty for the form itself.
inline void addNoticeLayoutRows()
{
    // Each row below has to stream eight values in this order and of these types; a literal counts
    // as a QString.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("underline");

    const QString form = QString();
    QTest::newRow("VrWebLabel1") << "VrWebLabel1" << form << QRect(696, 408, 337, 25)
                                 << "Сайт программы (Последние версии)"
                                 << "Arial" << 16 << true << true;
    QTest::newRow("RichEdit2") << "RichEdit2" << form << QRect(720, 440, 305, 185) << QString()
                               << "MS Sans Serif" << 16 << false << false;
    QTest::newRow("Label11") << "Label11" << form << QRect(360, 662, 54, 13) << "Реклама:"
                             << "Verdana" << 11 << false << false;
    // With text and family null, only existence, parent and geometry are compared; 0 and the two
    // false values merely fill the row.
    QTest::newRow("Panel1") << "Panel1" << form << QRect(361, 676, 345, 57) << QString()
                            << QString() << 0 << false << false;
    QTest::newRow("Image1") << "Image1"
                            << "Panel1" << QRect(3, 4, 33, 33) << QString() << QString() << 0
                            << false << false;
    // Geometry counts from the parent's corner: x 46 in a panel at x 361 is x 407 on the form.
    QTest::newRow("VrWebLabel2") << "VrWebLabel2"
                                 << "Panel1" << QRect(46, 2, 281, 17)
                                 << "Профессиональный хостинг для Вашего сайта!"
                                 << "Verdana" << 11 << false << false;
    QTest::newRow("Label8") << "Label8"
                            << "Panel1" << QRect(48, 16, 281, 12)
                            << "Высококачественное оборудование и недорогие цены,"
                            << "Verdana" << 9 << false << false;
    QTest::newRow("Label9") << "Label9"
                            << "Panel1" << QRect(48, 27, 257, 12)
                            << "качество проверенное временем, самые дешевые"
                            << "Verdana" << 9 << false << false;
    QTest::newRow("Label10") << "Label10"
                             << "Panel1" << QRect(48, 38, 280, 12)
                             << "домены и наличие супер-бонусов! Это всё " +
                                    NoticeTexts::brandName() + "!"
                             << "Verdana" << 9 << false << false;
}

// Checks the current row's notice on the form the notices were made on.
inline void verifyNoticeLayout(QWidget &form)
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(QString, family);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    QFETCH(bool, underline);

    // The search goes through all levels, so a child of Panel1 is found from the form too; its
    // parent is compared separately.
    auto *widget = form.findChild<QWidget *>(name);
    // On failure this macro and QCOMPARE return from this helper only, and the calling test
    // function carries on after the call.
    QVERIFY2(widget, "no such child");
    if (parent.isEmpty())
        QCOMPARE(widget->parentWidget(), &form);
    else
        QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->geometry(), geometry);
    if (!text.isNull())
        QCOMPARE(shownText(widget), text);
    if (!family.isNull()) {
        const QFont font = shownFont(widget);
        QCOMPARE(font.family(), family);
        // pixelSize() is -1 for a font set in points, so such a font fails here whatever its size
        // on screen.
        QCOMPARE(font.pixelSize(), pixels);
        QCOMPARE(font.bold(), bold);
        QCOMPARE(font.underline(), underline);
    }
}

} // namespace pelmik
