// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The hidden box RichEdit1 that holds the last page of the automatic run.
// It is never shown, so it keeps the page's bytes as they came: a text
// document would take many times an answer page's size and a long time to lay
// out a page of megabytes, at every tick.
#pragma once

#include <QByteArray>
#include <QWidget>

namespace pelmik
{

class TRichEdit : public QWidget
{
    Q_OBJECT
public:
    explicit TRichEdit(QWidget *parent = nullptr);

    // Shares the bytes; no copy is made.
    void setText(const QByteArray &text) { m_text = text; }
    const QByteArray &text() const { return m_text; }

private:
    QByteArray m_text;
};

} // namespace pelmik
