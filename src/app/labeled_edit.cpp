// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/labeled_edit.h"

#include <QLabel>

namespace pelmik
{

TLabeledEdit::TLabeledEdit(const QString &labelText, QWidget *form)
    : QLineEdit(form), m_label(new QLabel(labelText, form))
{
    m_label->setBuddy(this);
}

void TLabeledEdit::place(int left, int top, int width, int height)
{
    setGeometry(left, top, width, height);
    m_label->setGeometry(left, top - 13, m_label->sizeHint().width(), 13);
}

} // namespace pelmik
