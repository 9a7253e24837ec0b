// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The Load command and the three exports (good, bad, could not be checked): the dialogs, the
// filters they offer and the names they remember (the filter chosen last is kept by WindowPrompts
// beside them), and the files. Failures throw (EInOutError); the window catches them at its handler
// boundary and shows the error box.
#pragma once

#include "linklist/link_file.h"

#include <QString>
#include <QStringList>

namespace pelmik
{

class LinkList;
class Prompts;

class ListFiles
{
public:
    ListFiles(LinkList &list, Prompts &prompts);

    // The open dialog ("txt (*.txt)" chosen, "php (*.php)"), starting at the
    // name chosen last; cancel leaves everything as it was.
    void load();
    // The save dialog, shared by the exports and starting at the name chosen
    // last; cancel writes nothing.
    void exportGood();
    void exportBad();
    void exportUnjudged();

    QString openFileName() const { return m_openName; }
    QString saveFileName() const { return m_saveName; }

    static const QStringList &openFilters();

private:
    void exportMarked(ExportKind kind);

    LinkList &m_list;
    Prompts &m_prompts;
    QString m_openName;
    QString m_saveName;
};

} // namespace pelmik
