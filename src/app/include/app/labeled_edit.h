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
    // The label's caption, as the form gives it.
    Q_PROPERTY(QString labelText READ labelText WRITE setLabelText)
public:
    // The label is made at once beside the edit, so that it stacks just above
    // it; it takes the edit's name with "Label" after it.
    explicit TLabeledEdit(QWidget *form);

    QLabel *EditLabel() const { return m_label; }
    QString labelText() const;
    void setLabelText(const QString &text);

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Puts the label above the edit, as wide as its caption.
    void placeLabel();

    QLabel *m_label;
};

} // namespace pelmik
