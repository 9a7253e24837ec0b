// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/rich_edit.h"

namespace pelmik
{

TRichEdit::TRichEdit(QWidget *parent) : QWidget(parent)
{
    // An edit box takes the focus by Tab and click, as the window's tab order
    // expects, even though this one stays hidden.
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

} // namespace pelmik
