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
}

void ManualCheck::markBad()
{
    if (m_list.count() == 0)
        return;
    m_list.setBad(m_list.itemIndex());
}

} // namespace pelmik
