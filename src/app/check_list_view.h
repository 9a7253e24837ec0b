// CheckListBox1's view: a QListView whose rows are repainted, not laid out
// again, when only a mark changes.
#pragma once

#include <QListView>

class CheckListView : public QListView
{
    Q_OBJECT
public:
    using QListView::QListView;

protected:
    // QListView answers every dataChanged by laying out all rows again, a
    // walk over the whole model: for a million entries that is longer than a
    // frame for one toggled mark. A mark changes neither a row's size nor its
    // place, so a change of the check state alone only repaints the row.
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
};
