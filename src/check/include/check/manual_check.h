// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The manual check: "Начать", "Далее" and "Пометить плохую". The list's
// selection is its position, and the automatic run's position is never
// touched here.
#pragma once

#include <QByteArray>
#include <QString>

namespace pelmik
{

class BrowserView;
class LinkList;

class ManualCheck
{
public:
    ManualCheck(LinkList &list, BrowserView &view);

    // Each throws Exception (the list's index error, a refused navigation);
    // what was done before the failure stays done.
    void start();
    void next();
    // Marks the selected entry, but only while the view shows its query as
    // "Начать" or "Далее" put it there, or shows nothing yet; anything else
    // there (another entry's query, the run's page, a captcha, a page the
    // user followed) throws NotShownMessage and marks nothing.
    void markBad();

    static const QString NotShownMessage;

private:
    // Navigates the view to the query of the entry at index.
    void show(int index);

    LinkList &m_list;
    BrowserView &m_view;
    // What show() put in the view last, and the view's count just after.
    int m_shownIndex = -1;
    QByteArray m_shownEntry;
    quint64 m_pagesAfterShow = 0;
};

} // namespace pelmik
