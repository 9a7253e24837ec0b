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

// Makes the dialog the active window, then types the name into its name
// field and presses Enter, as a user does. Needs a platform that activates
// windows (xcb): offscreen, the dialog does not take the keys.
void chooseName(QFileDialog *dialog, const QString &name, int timeoutMs = 5000);

} // namespace pelmik
