// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The manual check: "Начать", "Далее" and "Пометить плохую". It keeps no state
// of its own; the list's selection is its position, and the automatic run's
// position is never touched here.
#pragma once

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
    void markBad();

private:
    // Navigates the view to the query of the entry at index.
    void show(int index);

    LinkList &m_list;
    BrowserView &m_view;
};

} // namespace pelmik
