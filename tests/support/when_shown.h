// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A modal widget the window opens, handed to the test once it is up.
#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace pelmik
{

// Hands the modal widget of that kind to `look` once it is up; `look` closes
// it. Whatever is still open at the deadline is closed, so a step that fails
// cannot leave the test waiting in a dialog's event loop.
template <class T> class WhenShown : public QObject
{
public:
    explicit WhenShown(std::function<void(T *)> look, int deadlineMs = 20000)
        : m_look(std::move(look)), m_deadline(deadlineMs)
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (m_deadline.hasExpired()) {
                m_poll.stop();
                while (QWidget *open = QApplication::activeModalWidget())
                    open->close();
                return;
            }
            auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!seen && w && w->isVisible()) {
                seen = true;
                m_look(w);
            }
        });
        m_poll.start(20);
    }
    bool seen = false;

private:
    std::function<void(T *)> m_look;
    QTimer m_poll;
    QDeadlineTimer m_deadline;
};

} // namespace pelmik
