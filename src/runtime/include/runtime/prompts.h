// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The modal boxes and file dialogs the handlers open. The window supplies the
// real ones (QMessageBox, QFileDialog); tests supply a scripted set, so every
// handler can be driven without a person at the screen.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace pelmik
{

class Prompts
{
public:
    virtual ~Prompts() = default;

    // The program's error box: caption the application title, stop icon, one
    // OK. The message is shown through errorBoxText().
    virtual void showError(const QString &message) = 0;

    // The informational box: modal, application title, no icon, one OK that
    // answers Enter and Esc, centred on the screen.
    virtual void showInfo(const QString &text) = 0;

    // The open dialog: starts at `initial` (empty: in the user's documents or
    // home folder), offers `filters` (Qt filter strings, the first chosen),
    // accepts a name that does not exist. nullopt on cancel.
    virtual std::optional<QString> openFileName(const QString &initial,
                                                const QStringList &filters) = 0;

    // The save dialog: starts at `initial` (empty: as the open dialog), no
    // filter; asks before replacing an existing file. nullopt on cancel.
    virtual std::optional<QString> saveFileName(const QString &initial) = 0;

    // The question before the window closes with marks that no export holds:
    // application title, the number of such marks, "Нет" (keep the window,
    // the default, also Return and Escape) and "Да". True to close.
    virtual bool confirmClose(int unexportedMarks) = 0;
    // The same question before a Load or a Clear would drop marks that no
    // export holds, or end a run in progress: the number of such marks
    // and/or that a run goes on, and "Продолжить?". True to go on.
    virtual bool confirmDiscard(int unexportedMarks, bool runInProgress) = 0;
};

} // namespace pelmik
