// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/file_dialog_name.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

namespace pelmik
{

QLineEdit *nameEdit(QFileDialog *dialog)
{
    return dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

void typeNameAndEnter(QLineEdit *edit, const QString &name)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, name);
    // The name completer's list, if it came up, takes the first Enter.
    if (edit->completer() && edit->completer()->popup()->isVisible())
        QTest::keyClick(edit->completer()->popup(), Qt::Key_Escape);
    QTest::keyClick(edit, Qt::Key_Return);
}

void chooseName(QFileDialog *dialog, const QString &name, int timeoutMs)
{
    dialog->activateWindow();
    if (!QTest::qWaitForWindowActive(dialog, timeoutMs))
        return;
    if (QLineEdit *edit = nameEdit(dialog))
        typeNameAndEnter(edit, name);
}

} // namespace pelmik
