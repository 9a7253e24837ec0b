#include "check/manual_check.h"

#include "check/browser_view.h"
#include "check/query_url.h"
#include "linklist/link_list.h"

ManualCheck::ManualCheck(LinkList &list, BrowserView &view) : m_list(list), m_view(view) {}

void ManualCheck::start()
{
    if (m_list.count() == 0)
        return;
    if (m_list.itemIndex() != 0)
        m_list.setItemIndex(0);
    m_view.navigate(MakeQueryUrl(m_list.text(0)));
}

void ManualCheck::next()
{
    if (m_list.count() == 0)
        return;
    // Past the last entry the list refuses the new position: the last entry
    // stays selected and its query is shown again.
    m_list.setItemIndex(m_list.itemIndex() + 1);
    m_view.navigate(MakeQueryUrl(m_list.text(m_list.itemIndex())));
}

void ManualCheck::markBad()
{
    if (m_list.count() == 0)
        return;
    m_list.setBad(m_list.itemIndex());
}
