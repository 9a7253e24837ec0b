// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The link list: the addresses to check, in file order, each with its mark,
// and the list's selection. A mark is clear (good, or not judged yet), bad
// (ticked), or "could not be checked": the run met only answers it could not
// judge for the entry. The third state is drawn as a partly checked box; only
// the run sets it, and any other mark replaces it. It is the model of the window's check list;
// the view shares selectionModel(), so a click there moves itemIndex(). The
// view shows each entry clipped to its first DisplayLimit characters; what it
// costs to show an entry does not depend on the entry's length.
#pragma once

#include "linklist/packed_texts.h"

#include <QAbstractListModel>
#include <QBitArray>
#include <QByteArray>
#include <QHash>

class QItemSelectionModel;

namespace pelmik
{

class LinkList : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit LinkList(QObject *parent = nullptr);
    ~LinkList() override;

    int count() const;

    // Each of these throws EListError(index) for an index outside
    // 0..count()-1 and then changes nothing.
    QByteArray text(int index) const;
    QByteArrayView textView(int index) const; // valid until the list changes
    bool isBad(int index) const;
    bool isUnjudged(int index) const;  // "could not be checked"
    void setBad(int index);            // sets the mark; never clears it
    void setMark(int index, bool bad); // the user's toggle
    // The run's verdicts other than bad: "could not be checked" leaves a bad
    // mark as it is (a run only adds ticks); "in the index" ends the third
    // state and leaves the rest.
    void setUnjudged(int index);
    void clearUnjudged(int index);
    // Entries in the third state.
    int unjudgedCount() const { return m_unjudgedCount; }

    // Removes every entry; no selection afterwards.
    void clear();
    // Adds one entry with its mark clear; the selection stays.
    void append(const QByteArray &text);
    // Replaces every entry at once (one model reset), all marks clear and no
    // selection: the loader's path for a million lines.
    void assign(PackedTexts texts);

    // Entries whose mark differs from what it was at the last load, clear or
    // export (of any kind): the marks that closing the window would lose.
    // A mark set and cleared again since then counts for nothing.
    int unexportedMarks() const { return m_unexported; }
    // Called once an export has been written whole.
    void marksExported();

    // The selected row, or -1 when none.
    int itemIndex() const;
    // -1 clears the selection. Any other index outside 0..count()-1 is
    // refused: returns false and the selection stays as it was.
    bool setItemIndex(int index);
    QItemSelectionModel *selectionModel() const { return m_selection; }

    // Heap bytes held by the entries and marks.
    qsizetype bytesHeld() const;
    // The entries and their marks as held, for a pass over all of them.
    const PackedTexts &texts() const { return m_texts; }
    const QBitArray &marks() const { return m_bad; }
    const QBitArray &unjudgedMarks() const { return m_unjudged; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void checkIndex(int index) const;
    bool differsFromExported(int index) const;
    // Called with whether the entry differed from the last export before.
    void markChanged(int index, bool differed);
    QString shownText(int index) const;

    PackedTexts m_texts;
    // Never both set for one entry.
    QBitArray m_bad;
    QBitArray m_unjudged;
    int m_unjudgedCount = 0;
    // The marks as the last export wrote them (or the load left them), and
    // how many entries differ from it now: kept as each mark changes, so
    // the count costs nothing with a million entries.
    QBitArray m_exported;
    QBitArray m_exportedUnjudged;
    int m_unexported = 0;
    // Whether a long entry is valid UTF-8, found out once: the list shows only
    // the start of such an entry, but the whole of it decides how it reads.
    mutable QHash<int, bool> m_longIsUtf8;
    QItemSelectionModel *m_selection;
};

} // namespace pelmik
