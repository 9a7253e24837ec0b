// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real modal boxes and file dialogs behind the Prompts seam.
#pragma once

#include "runtime/prompts.h"

class QWidget;

namespace pelmik
{

class WindowPrompts : public Prompts
{
public:
    explicit WindowPrompts(QWidget *owner) : m_owner(owner) {}

    void showError(const QString &message) override;
    void showInfo(const QString &text) override;
    std::optional<QString> openFileName(const QString &initial,
                                        const QStringList &filters) override;
    std::optional<QString> saveFileName(const QString &initial) override;
    bool confirmClose(int unexportedMarks) override;
    bool confirmDiscard(int unexportedMarks, bool runInProgress) override;

private:
    // "Да" and "Нет", "Нет" the default and the Escape button.
    bool askYesNo(const QString &question);

    QWidget *m_owner;
    // The filter chosen last in the open dialog, kept for the program's run
    // as the dialog's last file name is.
    QString m_openFilter;
};

// The close question's text for that many marks not exported.
QString closeQuestionText(int unexportedMarks);
// The text of the question before a Load or a Clear.
QString discardQuestionText(int unexportedMarks, bool runInProgress);

// The box shown when the program cannot start: "Application Error", stop
// icon, one OK.
void showApplicationError(const QString &message);

} // namespace pelmik
