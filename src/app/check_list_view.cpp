// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/check_list_view.h"

#include "app/check_list_accessible.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethod>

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
    CheckListAccessible::install();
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

void CheckListView::focusOutEvent(QFocusEvent *event)
{
    if (!palette().isEqual(QPalette::Active, QPalette::Inactive)) {
        QListView::focusOutEvent(event);
        return;
    }
    // What the item view and QWidget do on losing the focus, with the
    // repaint held to the frame's border and the lines the focus shows on:
    // not the scroll bar either, whose gradients cost as much as the lines.
    // A view that has no model yet has no selection model either.
    QRegion lines;
    if (selectionModel())
        lines = visualRegionForSelection(selectionModel()->selection());
    if (currentIndex().isValid())
        lines += visualRect(currentIndex());
    viewport()->update(lines);
    update(QRegion(rect()).subtracted(contentsRect()));
    if (qApp->autoSipEnabled() && testAttribute(Qt::WA_InputMethodEnabled))
        QGuiApplication::inputMethod()->hide();
    event->accept();
}

} // namespace pelmik
