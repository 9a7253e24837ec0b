// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/list_files.h"

#include "linklist/link_file.h"
#include "linklist/link_list.h"
#include "runtime/prompts.h"

namespace pelmik
{

ListFiles::ListFiles(LinkList &list, Prompts &prompts) : m_list(list), m_prompts(prompts) {}

const QStringList &ListFiles::openFilters()
{
    static const QStringList filters{QStringLiteral("txt (*.txt)"), QStringLiteral("php (*.php)")};
    return filters;
}

void ListFiles::load()
{
    const std::optional<QString> name = m_prompts.openFileName(m_openName, openFilters());
    if (!name)
        return;
    m_openName = *name;
    loadLinkFile(*name, m_list);
}

void ListFiles::exportGood()
{
    exportMarked(ExportKind::Good);
}

void ListFiles::exportBad()
{
    exportMarked(ExportKind::Bad);
}

void ListFiles::exportUnjudged()
{
    exportMarked(ExportKind::Unjudged);
}

void ListFiles::exportMarked(ExportKind kind)
{
    const std::optional<QString> name = m_prompts.saveFileName(m_saveName);
    if (!name)
        return;
    m_saveName = *name;
    exportLinks(*name, m_list, kind);
    // Any of the files holds every mark: what is not in it is in the others.
    m_list.marksExported();
}

} // namespace pelmik
