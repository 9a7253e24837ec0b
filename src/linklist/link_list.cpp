// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "linklist/link_list.h"

#include "runtime/display_text.h"
#include "runtime/errors.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QThreadPool>
#include <utility>

namespace pelmik
{

namespace
{

// Giving a million entries' pages back to the kernel takes it a millisecond
// or more, in which the window would not answer: a list this big is let go
// on a pool thread. A small one goes where it is.
constexpr qsizetype LetGoAsideBytes = 1 << 20;

void letGo(PackedTexts &&texts)
{
    if (texts.bytesHeld() < LetGoAsideBytes)
        return;
    auto free = [held = std::move(texts)]() mutable { held = PackedTexts(); };
    // While the kernel unmaps those pages it stops every other thread of the
    // process to flush what they cached of them: done while the window is
    // still closing or laying out the new list, that made the window's own
    // work half as slow again. The pool starts once the event that let the
    // list go has been handled.
    QCoreApplication *const app = QCoreApplication::instance();
    if (!app) {
        QThreadPool::globalInstance()->start(std::move(free));
        return;
    }
    QMetaObject::invokeMethod(
        app,
        // Moved on, not copied: a copy left here could be the last owner,
        // and would free the pages on this thread after all.
        [free = std::move(free)]() mutable {
            QThreadPool::globalInstance()->start(std::move(free));
        },
        Qt::QueuedConnection);
}

} // namespace

LinkList::LinkList(QObject *parent)
    : QAbstractListModel(parent), m_selection(new QItemSelectionModel(this, this))
{
}

LinkList::~LinkList()
{
    letGo(std::move(m_texts));
}

int LinkList::count() const
{
    return int(m_texts.count());
}

void LinkList::checkIndex(int index) const
{
    if (index < 0 || index >= count())
        throw EListError(index);
}

QByteArray LinkList::text(int index) const
{
    return textView(index).toByteArray();
}

QByteArrayView LinkList::textView(int index) const
{
    checkIndex(index);
    return m_texts.at(index);
}

bool LinkList::isBad(int index) const
{
    checkIndex(index);
    return m_bad.testBit(index);
}

bool LinkList::isUnjudged(int index) const
{
    checkIndex(index);
    return m_unjudged.testBit(index);
}

void LinkList::setBad(int index)
{
    setMark(index, true);
}

void LinkList::setMark(int index, bool bad)
{
    checkIndex(index);
    if (m_bad.testBit(index) == bad && !m_unjudged.testBit(index))
        return;
    const bool differed = differsFromExported(index);
    m_bad.setBit(index, bad);
    if (m_unjudged.testBit(index)) {
        m_unjudged.clearBit(index);
        --m_unjudgedCount;
    }
    markChanged(index, differed);
}

void LinkList::setUnjudged(int index)
{
    checkIndex(index);
    if (m_bad.testBit(index) || m_unjudged.testBit(index))
        return;
    const bool differed = differsFromExported(index);
    m_unjudged.setBit(index);
    ++m_unjudgedCount;
    markChanged(index, differed);
}

void LinkList::clearUnjudged(int index)
{
    checkIndex(index);
    if (m_unjudged.testBit(index))
        setMark(index, false);
}

bool LinkList::differsFromExported(int index) const
{
    return m_bad.testBit(index) != m_exported.testBit(index) ||
           m_unjudged.testBit(index) != m_exportedUnjudged.testBit(index);
}

void LinkList::markChanged(int index, bool differed)
{
    m_unexported += int(differsFromExported(index)) - int(differed);
    const QModelIndex at = this->index(index);
    emit dataChanged(at, at, {Qt::CheckStateRole});
}

void LinkList::clear()
{
    assign(PackedTexts());
}

void LinkList::append(const QByteArray &text)
{
    const int row = count();
    beginInsertRows(QModelIndex(), row, row);
    m_texts.append(text);
    m_bad.resize(row + 1); // the new bits are clear
    m_unjudged.resize(row + 1);
    m_exported.resize(row + 1);
    m_exportedUnjudged.resize(row + 1);
    endInsertRows();
}

void LinkList::assign(PackedTexts texts)
{
    beginResetModel();
    PackedTexts old = std::exchange(m_texts, std::move(texts));
    m_bad = QBitArray(m_texts.count());
    m_unjudged = QBitArray(m_texts.count());
    m_unjudgedCount = 0;
    marksExported();
    m_longIsUtf8.clear();
    endResetModel();
    // A reset already drops the selection; say so rather than rely on it.
    m_selection->clear();
    letGo(std::move(old));
}

void LinkList::marksExported()
{
    m_exported = m_bad; // shared until the next mark changes
    m_exportedUnjudged = m_unjudged;
    m_unexported = 0;
}

int LinkList::itemIndex() const
{
    const QModelIndex current = m_selection->currentIndex();
    if (!current.isValid() || !m_selection->isSelected(current))
        return -1;
    return current.row();
}

bool LinkList::setItemIndex(int index)
{
    if (index == -1) {
        m_selection->clear();
        return true;
    }
    if (index < 0 || index >= count())
        return false;
    m_selection->setCurrentIndex(this->index(index), QItemSelectionModel::ClearAndSelect);
    return true;
}

qsizetype LinkList::bytesHeld() const
{
    return m_texts.bytesHeld() + 2 * ((m_bad.size() + 7) / 8);
}

int LinkList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant LinkList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return shownText(index.row());
    case Qt::AccessibleTextRole:
        // Screen readers get names as C strings, which would end at an
        // entry's NUL; they get the symbol for it instead.
        return shownText(index.row()).replace(QChar(0), QChar(0x2400));
    case Qt::AccessibleDescriptionRole:
        // Said after the entry, for an unmarked line too: the platform's
        // screen-reader bridge passes "checked" on but not "checkable".
        if (m_unjudged.testBit(index.row()))
            return QStringLiteral("не удалось проверить");
        return m_bad.testBit(index.row()) ? QStringLiteral("битая") : QStringLiteral("не отмечена");
    case Qt::CheckStateRole:
        if (m_unjudged.testBit(index.row()))
            return Qt::PartiallyChecked;
        return m_bad.testBit(index.row()) ? Qt::Checked : Qt::Unchecked;
    default:
        return QVariant();
    }
}

QString LinkList::shownText(int index) const
{
    const QByteArrayView text = m_texts.at(index);
    if (text.size() <= DisplayPrefixBytes)
        return clippedDisplayText(text);
    auto known = m_longIsUtf8.constFind(index);
    if (known == m_longIsUtf8.cend())
        known = m_longIsUtf8.insert(index, isUtf8Text(text));
    return clippedDisplayText(text, *known);
}

bool LinkList::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= count())
        return false;
    // The view asks for a tick on a partly checked box, as it does on a
    // clear one; nothing the user does makes the third state.
    const int state = value.toInt();
    if (state != Qt::Checked && state != Qt::Unchecked)
        return false;
    setMark(index.row(), state == Qt::Checked);
    return true;
}

Qt::ItemFlags LinkList::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
           Qt::ItemNeverHasChildren;
}

} // namespace pelmik
