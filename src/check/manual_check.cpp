// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "check/manual_check.h"

#include "check/browser_address.h"
#include "check/browser_view.h"
#include "check/query_url.h"
#include "linklist/link_list.h"
#include "runtime/errors.h"

namespace pelmik
{

const QString ManualCheck::NotShownMessage =
    QStringLiteral("Не помечено: окно просмотра страниц показывает не ответ поиска по выбранной "
                   "ссылке. Откройте её кнопкой «Начать» или «Далее» (F3).");

ManualCheck::ManualCheck(LinkList &list, BrowserView &view) : m_list(list), m_view(view) {}

void ManualCheck::start()
{
    if (m_list.count() == 0)
        return;
    if (m_list.itemIndex() != 0)
        m_list.setItemIndex(0);
    show(0);
}

void ManualCheck::next()
{
    if (m_list.count() == 0)
        return;
    // Past the last entry the list refuses the new position: the last entry
    // stays selected and its query is shown again.
    m_list.setItemIndex(m_list.itemIndex() + 1);
    show(m_list.itemIndex());
}

void ManualCheck::show(int index)
{
    const QByteArrayView entry = m_list.textView(index);
    // The view would refuse the address for its length: that follows from the
    // entry, and an entry of megabytes is not made into an address twice its
    // size only to be refused.
    const QString tooLong = queryLengthRefusal(entry);
    if (!tooLong.isEmpty())
        throw Exception(tooLong);
    m_view.navigate(MakeQueryUrl(entry));
    m_shownIndex = index;
    m_shownEntry = entry.toByteArray();
    m_pagesAfterShow = m_view.pagesBegun();
}

void ManualCheck::markBad()
{
    if (m_list.count() == 0)
        return;
    const int index = m_list.itemIndex();
    // A page seen seconds ago may have been replaced since (a tick of the
    // run through the view, a captcha, a link): the mark would go to an
    // entry whose answer the user never saw.
    const bool blank = m_view.pagesBegun() == 0;
    const bool shown = index >= 0 && index == m_shownIndex &&
                       m_view.pagesBegun() == m_pagesAfterShow &&
                       m_list.textView(index) == m_shownEntry;
    if (index >= 0 && !blank && !shown)
        throw Exception(NotShownMessage);
    m_list.setBad(index);
}

} // namespace pelmik
