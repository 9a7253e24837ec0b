// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// An edit with its label directly above it, as the window's delay and proxy
// fields are laid out. The label is a sibling of the edit on the form, 13
// pixels high, and moves with it.
#pragma once

#include <QLineEdit>

class QLabel;

namespace pelmik
{

class TLabeledEdit : public QLineEdit
{
    Q_OBJECT
public:
    TLabeledEdit(const QString &labelText, QWidget *form);

    QLabel *EditLabel() const { return m_label; }
    void place(int left, int top, int width, int height);

private:
    QLabel *m_label;
};

} // namespace pelmik
