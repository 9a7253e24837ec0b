// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// CheckListBox1's view: a QListView that stays answering with a million
// lines in it.
#pragma once

#include <QListView>

namespace pelmik
{

class CheckListView : public QListView
{
    Q_OBJECT
public:
    explicit CheckListView(QWidget *parent = nullptr);

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    // QListView answers every dataChanged by laying out all rows again, a
    // walk over the whole model: for a million entries that is longer than a
    // frame for one toggled mark. A mark changes neither a row's size nor its
    // place, so a change of the check state alone only repaints the row.
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    // Qt paints every visible line again when the focus leaves a list, as a
    // style may draw all of them in the inactive colours. Where those are
    // the active ones, the focus changes the look of the current and the
    // selected lines alone: a click on any button would otherwise shape the
    // text of some thirty long addresses again, 3-4 ms each time.
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Lays out at once the rows the batches have not reached yet: a jump
    // there (Ctrl+End, a selection moved far) must land as it would without
    // batches.
    void completeLayout();
};

} // namespace pelmik
