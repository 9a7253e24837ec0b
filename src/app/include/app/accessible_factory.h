// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's own accessible interfaces, each given to the widgets of one
// class in place of what Qt would make for them.
#pragma once

#include <QAccessible>
#include <QLatin1String>

namespace pelmik
{

// Registers, once for the pair, a factory that gives each widget of class
// Widget an Interface made from it.
template <class Widget, class Interface> void installAccessibleFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(
            [](const QString &className, QObject *object) -> QAccessibleInterface * {
                if (className != QLatin1String(Widget::staticMetaObject.className()))
                    return nullptr;
                return new Interface(static_cast<Widget *>(object));
            });
        return true;
    }();
    (void)installed;
}

} // namespace pelmik
