// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Prompts that answer from prepared queues and record what they were shown, so
// a test drives a handler without a person at the screen. An empty queue
// answers as a cancel.
#pragma once

#include "runtime/prompts.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace pelmik
{

class ScriptedPrompts : public Prompts
{
public:
    // What a dialog was opened with.
    struct DialogCall {
        QString initial;
        QStringList filters; // empty for the save dialog
    };

    // Answers for the next dialogs, in order; std::nullopt is a cancel.
    QQueue<std::optional<QString>> openAnswers;
    QQueue<std::optional<QString>> saveAnswers;
    // Answers to the close question; an empty queue keeps the window.
    QQueue<bool> closeAnswers;
    // Answers to the question before a Load or Clear; empty: "Нет".
    QQueue<bool> discardAnswers;
    // Runs while the close question, that one or the open dialog is open.
    std::function<void()> whileAsking;

    // Everything the prompts were asked to show or open, in order.
    QStringList errors; // the messages as handed over, before errorBoxText()
    QStringList infos;
    QList<DialogCall> openCalls;
    QList<DialogCall> saveCalls;
    QList<int> closeQuestions; // the unexported marks each one named
    struct DiscardQuestion {
        int unexportedMarks;
        bool runInProgress;
        bool operator==(const DiscardQuestion &) const = default;
    };
    QList<DiscardQuestion> discardQuestions;

    void showError(const QString &message) override;
    void showInfo(const QString &text) override;
    std::optional<QString> openFileName(const QString &initial,
                                        const QStringList &filters) override;
    std::optional<QString> saveFileName(const QString &initial) override;
    bool confirmClose(int unexportedMarks) override;
    bool confirmDiscard(int unexportedMarks, bool runInProgress) override;
};

} // namespace pelmik
