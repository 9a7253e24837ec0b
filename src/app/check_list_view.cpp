// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/check_list_view.h"

namespace pelmik
{

namespace
{
// Rows laid out in one go. Laying out visits every row even when all are of
// one height; a loaded million would block the window for about 100 ms. In
// batches the list shows at once and the rest is laid out between events,
// a few milliseconds at a time.
constexpr int LayoutBatch = 50'000;
} // namespace

CheckListView::CheckListView(QWidget *parent) : QListView(parent)
{
    setLayoutMode(QListView::Batched);
    setBatchSize(LayoutBatch);
}

void CheckListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (index.isValid() && !visualRect(index).isValid())
        completeLayout();
    QListView::scrollTo(index, hint);
}

QModelIndex CheckListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    completeLayout();
    return QListView::moveCursor(cursorAction, modifiers);
}

void CheckListView::completeLayout()
{
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    if (rows == 0 || visualRect(model()->index(rows - 1, modelColumn(), rootIndex())).isValid())
        return;
    setLayoutMode(QListView::SinglePass);
    doItemsLayout();
    setLayoutMode(QListView::Batched);
}

void CheckListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                const QList<int> &roles)
{
    if (roles == QList<int>{Qt::CheckStateRole})
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    else
        QListView::dataChanged(topLeft, bottomRight, roles);
}

} // namespace pelmik
