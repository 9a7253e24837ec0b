// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/scripted_prompts.h"

namespace pelmik
{

// Each prompt first records what it was given. Those that ask a question take their answer last,
// after whileAsking where they run it, so that hook can already see the record and can still queue
// the answer.
void ScriptedPrompts::showError(const QString &message)
{
    errors.append(message);
}

void ScriptedPrompts::showInfo(const QString &text)
{
    infos.append(text);
}

std::optional<QString> ScriptedPrompts::openFileName(const QString &initial,
                                                     const QStringList &filters)
{
    openCalls.append({initial, filters});
    if (whileAsking)
        whileAsking();
    return openAnswers.isEmpty() ? std::nullopt : openAnswers.dequeue();
}

std::optional<QString> ScriptedPrompts::saveFileName(const QString &initial)
{
    // This prompt does not run whileAsking, unlike the open dialog.
    saveCalls.append({initial, {}});
    return saveAnswers.isEmpty() ? std::nullopt : saveAnswers.dequeue();
}

bool ScriptedPrompts::confirmClose(int unexportedMarks)
{
    closeQuestions.append(unexportedMarks);
    if (whileAsking)
        whileAsking();
    // The emptiness check has to come first, because dequeue() must not be called on an empty
    // queue.
    return !closeAnswers.isEmpty() && closeAnswers.dequeue();
}

bool ScriptedPrompts::confirmDiscard(int unexportedMarks, bool runInProgress)
{
    discardQuestions.append({unexportedMarks, runInProgress});
    if (whileAsking)
        whileAsking();
    return !discardAnswers.isEmpty() && discardAnswers.dequeue();
}

} // namespace pelmik
