// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The name field of Qt's own file dialog, typed into as a user does.
#pragma once

#include <QString>

class QFileDialog;
class QLineEdit;

namespace pelmik
{

// The dialog's name field; null when it has none.
QLineEdit *nameEdit(QFileDialog *dialog);

// Replaces the name in the field and presses Enter.
void typeNameAndEnter(QLineEdit *edit, const QString &name);

} // namespace pelmik
