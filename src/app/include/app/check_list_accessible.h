// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What a screen reader sees of the check list: a list of items named by
// their entries, each checkable and checked, clear or "mixed" as its box is
// drawn. Qt's own item of a list view says "checked" for a full tick alone,
// so an entry the run could not check read as a clear one.
#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QObject>
#include <QPointer>

class QAbstractItemModel;

namespace pelmik
{

class CheckListView;

class CheckListAccessible : public QAccessibleWidget
{
public:
    explicit CheckListAccessible(CheckListView *view);
    ~CheckListAccessible() override;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    // Registered once, by the first list made.
    static void install();

private:
    CheckListView *view() const;
    // The items are made as a reader asks for them, one per line it reads:
    // a million lines cost nothing until then.
    void watch(QAbstractItemModel *model) const;
    void forgetItems() const;
    void marksChanged(int first, int last) const;

    mutable QHash<int, QAccessible::Id> m_items;
    mutable QPointer<QAbstractItemModel> m_model;
    // The context of the connections to the model; they go with it.
    mutable std::unique_ptr<QObject> m_watch;
};

} // namespace pelmik
