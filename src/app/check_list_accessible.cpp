// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/check_list_accessible.h"

#include "app/accessible_factory.h"
#include "app/check_list_view.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QWidget>
#include <QWindow>

namespace pelmik
{

namespace
{

// One line of the list. It holds its row, not a persistent index: the list
// forgets its items whenever rows come, go or move.
class LineAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    LineAccessible(CheckListView *view, int row) : m_view(view), m_row(row) {}

    bool isValid() const override
    {
        // Only the upper bound needs a test, since child() makes lines for rows from 0 up. A line
        // whose row has gone past the end of the model answers as invalid.
        return m_view && m_view->model() && m_row < m_view->model()->rowCount(m_view->rootIndex());
    }
    // A line has no QObject behind it; Qt knows it by the id that child() gets when registering
    // it.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name: {
            const QString name = index().data(Qt::AccessibleTextRole).toString();
            return name.isEmpty() ? index().data(Qt::DisplayRole).toString() : name;
        }
        case QAccessible::Description:
            return index().data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // visualRect() counts from the viewport's corner, while an accessible rectangle is in
        // screen coordinates, so the corner is mapped and the size kept.
        const QRect r = m_view->visualRect(index());
        return r.isValid() ? QRect(m_view->viewport()->mapToGlobal(r.topLeft()), r.size())
                           : QRect();
    }

    QAccessible::State state() const override
    {
        QAccessible::State st;
        if (!isValid())
            return st;
        const QModelIndex at = index();
        // A line scrolled out of sight still reports the rest of its state.
        if (!m_view->viewport()->rect().intersects(m_view->visualRect(at)))
            st.invisible = true;
        if (QItemSelectionModel *selection = m_view->selectionModel()) {
            st.selected = selection->isSelected(at);
            st.focused = selection->currentIndex() == at;
        }
        const Qt::ItemFlags flags = at.flags();
        if (flags & Qt::ItemIsSelectable) {
            st.selectable = true;
            st.focusable = true;
            st.multiSelectable = m_view->selectionMode() == QAbstractItemView::MultiSelection;
            st.extSelectable = m_view->selectionMode() == QAbstractItemView::ExtendedSelection;
        }
        const QVariant check = at.data(Qt::CheckStateRole);
        // The value is tested as well as the flag: a missing one would turn into 0, which is
        // Qt::Unchecked, and a line without a box would be read as a clear box.
        if ((flags & Qt::ItemIsUserCheckable) && check.isValid()) {
            st.checkable = true;
            st.checked = check.toInt() == Qt::Checked;
            st.checkStateMixed = check.toInt() == Qt::PartiallyChecked;
        }
        return st;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast has to be spelled out: the action interface is the second base and lies at
        // another address than the object's start, which a void pointer could not put right later.
        return type == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }

    // Toggle works the box as a click on it does: a tick on a clear or
    // partly checked box, none on a ticked one. SetFocus makes the line the
    // current one.
    QStringList actionNames() const override { return {toggleAction(), setFocusAction()}; }
    void doAction(const QString &actionName) override
    {
        if (!isValid())
            return;
        const QModelIndex at = index();
        if (actionName == toggleAction()) {
            // Both flags must be set, so a disabled line ignores the toggle even when it has a
            // box.
            if ((at.flags() & (Qt::ItemIsUserCheckable | Qt::ItemIsEnabled)) !=
                (Qt::ItemIsUserCheckable | Qt::ItemIsEnabled))
                return;
            const bool ticked = at.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            m_view->model()->setData(at, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        } else if (actionName == setFocusAction()) {
            m_view->setCurrentIndex(at);
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    int row() const { return m_row; }

private:
    QModelIndex index() const
    {
        // Built anew at each call from the row number. It uses the view and its model unchecked,
        // so callers test isValid() first.
        return m_view->model()->index(m_row, m_view->modelColumn(), m_view->rootIndex());
    }

    // Turns null when the view is destroyed, which isValid(), window() and parent() test for.
    QPointer<CheckListView> m_view;
    int m_row;
};

} // namespace

CheckListAccessible::CheckListAccessible(CheckListView *view)
    : QAccessibleWidget(view, QAccessible::List)
{
}

CheckListAccessible::~CheckListAccessible()
{
    forgetItems();
}

CheckListView *CheckListAccessible::view() const
{
    // The constructor takes nothing but a CheckListView, so the widget is one.
    return static_cast<CheckListView *>(widget());
}

int CheckListAccessible::childCount() const
{
    const QAbstractItemModel *model = view()->model();
    return model ? model->rowCount(view()->rootIndex()) : 0;
}

QAccessibleInterface *CheckListAccessible::child(int index) const
{
    QAbstractItemModel *model = view()->model();
    if (!model || index < 0 || index >= model->rowCount(view()->rootIndex()))
        return nullptr;
    // Comes before the lookup: if the view has been given another model, this empties the table,
    // and no line made for the old model is handed out.
    watch(model);
    if (const auto known = m_items.constFind(index); known != m_items.cend())
        return QAccessible::accessibleInterface(*known);
    auto *item = new LineAccessible(view(), index);
    // Registering hands the line over to Qt's accessibility cache. The table keeps just the id,
    // and forgetItems() deletes the line through it.
    m_items.insert(index, QAccessible::registerAccessibleInterface(item));
    return item;
}

int CheckListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *line = dynamic_cast<const LineAccessible *>(child);
    // A null pointer, another kind of interface, another list's line and a line whose row is gone
    // all give -1.
    return line && line->parent() == this && line->isValid() ? line->row() : -1;
}

QAccessibleInterface *CheckListAccessible::childAt(int x, int y) const
{
    // The point comes in screen coordinates; one below the last line hits no index and gives null.
    const QModelIndex at = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    return at.isValid() ? child(at.row()) : nullptr;
}

QAccessibleInterface *CheckListAccessible::focusChild() const
{
    const QModelIndex current = view()->currentIndex();
    return current.isValid() ? child(current.row()) : nullptr;
}

void CheckListAccessible::watch(QAbstractItemModel *model) const
{
    if (m_model == model)
        return;
    forgetItems();
    m_model = model;
    // Replacing the context object destroys the former one, and with it every connection to the
    // former model.
    m_watch = std::make_unique<QObject>();
    QObject *context = m_watch.get();
    // Lines are known by row number alone, so any shift makes them wrong: after an insertion at
    // row 0, the line held for row 3 would speak for what used to be row 2.
    const auto forget = [this] { forgetItems(); };
    QObject::connect(model, &QAbstractItemModel::modelReset, context, forget);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, context, forget);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, context, forget);
    QObject::connect(model, &QAbstractItemModel::rowsMoved, context, forget);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, context, forget);
    QObject::connect(model, &QAbstractItemModel::dataChanged, context,
                     [this](const QModelIndex &topLeft, const QModelIndex &bottomRight,
                            const QList<int> &roles) {
                         // An empty role list means that anything may have changed, marks
                         // included.
                         if (roles.isEmpty() || roles.contains(Qt::CheckStateRole))
                             marksChanged(topLeft.row(), bottomRight.row());
                     });
}

// A reader is told of a mark that changed on a line it has read, as it is
// of a check box's; the others it reads afresh when it comes to them.
void CheckListAccessible::marksChanged(int first, int last) const
{
    if (!QAccessible::isActive())
        return;
    // In this event a set bit means "this changed", not "this is now on"; the new values are read
    // from the line's state().
    QAccessible::State changed;
    changed.checked = true;
    changed.checkStateMixed = true;
    // Goes through the lines already made, not the changed rows: a change of rows 0 to 9999 with
    // 12 lines made costs 12 steps.
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        if (it.key() < first || it.key() > last)
            continue;
        if (QAccessibleInterface *item = QAccessible::accessibleInterface(it.value())) {
            QAccessibleStateChangeEvent event(item, changed);
            QAccessible::updateAccessibility(&event);
        }
    }
}

void CheckListAccessible::forgetItems() const
{
    // The lines are deleted before their ids are dropped, as clearing the table alone would leave
    // them in Qt's cache. child() then makes new ones on demand.
    for (const QAccessible::Id id : std::as_const(m_items))
        QAccessible::deleteAccessibleInterface(id);
    m_items.clear();
}

void CheckListAccessible::install()
{
    installAccessibleFactory<CheckListView, CheckListAccessible>();
}

} // namespace pelmik
