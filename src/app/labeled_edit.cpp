// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/labeled_edit.h"

#include <QLabel>

namespace pelmik
{

// The label is a child of the form, not of the edit, because a child widget is clipped to its
// parent and this one sits above the edit.
TLabeledEdit::TLabeledEdit(QWidget *form) : QLineEdit(form), m_label(new QLabel(form))
{
    m_label->setBuddy(this);
    connect(this, &QObject::objectNameChanged, m_label,
            [this](const QString &name) { m_label->setObjectName(name + QLatin1String("Label")); });
}

QString TLabeledEdit::labelText() const
{
    return m_label->text();
}

void TLabeledEdit::setLabelText(const QString &text)
{
    m_label->setText(text);
    // The label's width follows its text, so new text needs a new placement.
    placeLabel();
}

void TLabeledEdit::moveEvent(QMoveEvent *event)
{
    QLineEdit::moveEvent(event);
    placeLabel();
}

void TLabeledEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    placeLabel();
}

void TLabeledEdit::placeLabel()
{
    const QRect edit = geometry();
    // Both share the form's coordinates: an edit at top 40 puts the label on rows 27 to 39.
    m_label->setGeometry(edit.left(), edit.top() - 13, m_label->sizeHint().width(), 13);
}

} // namespace pelmik
