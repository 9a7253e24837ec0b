// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/window_auto_run_view.h"

#include "app/browser_widget.h"
#include "app/rich_edit.h"
#include "runtime/display_text.h"
#include "runtime/errors.h"
#include "runtime/prompts.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

namespace pelmik
{

QString WindowAutoRunView::baseDelayText() const
{
    return m_controls.baseDelay->text();
}

QString WindowAutoRunView::extraDelayText() const
{
    return m_controls.extraDelay->text();
}

void WindowAutoRunView::showEntry(const QByteArray &entry)
{
    // The label grows with its text, which is clipped: a long entry would
    // otherwise stretch it across the window and cost its length at every
    // paint.
    m_controls.entry->setText(clippedDisplayText(entry));
    m_controls.entry->adjustSize();
}

// An entry runs on beneath the frame's border, which would hide what the run
// waits for behind a long one: the entry gives way, so that the wait stays in sight.
void WindowAutoRunView::showRetryWait(const QByteArray &entry, int secondsLeft)
{
    showEntryWith(entry, QStringLiteral(" — повтор через %1 с").arg(secondsLeft));
}

void WindowAutoRunView::showEntryWith(const QByteArray &entry, const QString &wait)
{
    QLabel *label = m_controls.entry;
    QString shown = clippedDisplayText(entry);
    if (const QWidget *frame = m_controls.entryFrame) {
        const QFontMetrics metrics = label->fontMetrics();
        // The border is two pixels wide, on the frame's last two columns.
        const int room =
            frame->geometry().right() - 1 - label->x() - metrics.horizontalAdvance(wait);
        shown = metrics.elidedText(shown, Qt::ElideRight, qMax(room, 0));
    }
    label->setText(shown + wait);
    label->adjustSize();
}

// Shown as the countdown is, and kept until the run goes on: the entry gives
// way to the words at the frame's border. A screen reader reads the label's
// text as its name.
void WindowAutoRunView::showCaptchaWait(const QByteArray &entry)
{
    showEntryWith(entry, QStringLiteral(" — нужна капча"));
}

void WindowAutoRunView::showPaused(const QByteArray &entry)
{
    showEntryWith(entry, QStringLiteral(" — пауза"));
}

// A run through the view stops with the captcha already in it: loaded
// again, it would come with a new picture, maybe under the user's typing.
void WindowAutoRunView::openCaptcha(const QByteArray &address, const ProxyParams &proxy)
{
    if (!m_controls.browser || m_controls.browser->shows(address))
        return;
    // Solved from another address than the one that asked, the captcha may
    // not let the proxy's address through.
    if (m_controls.useProxy)
        m_controls.useProxy(proxy);
    m_controls.browser->navigate(address);
}

void WindowAutoRunView::showCaptchaNotice(const QString &text)
{
    m_controls.prompts->showInfo(text);
}

// A progress bar holds its position within its range: a new, shorter list
// keeps the previous run's bar full rather than emptying it, and a position
// beyond the end stands at the end.
void WindowAutoRunView::setProgressMaximum(int maximum)
{
    QProgressBar *bar = m_controls.progress;
    const int position = qMin(bar->value(), maximum);
    bar->setMaximum(maximum);
    bar->setValue(position);
}

void WindowAutoRunView::setProgressPosition(int position)
{
    QProgressBar *bar = m_controls.progress;
    bar->setValue(qBound(bar->minimum(), position, bar->maximum()));
}

void WindowAutoRunView::storePage(const QByteArray &page)
{
    m_controls.page->setText(page);
}

QByteArrayView WindowAutoRunView::storedPage() const
{
    return m_controls.page->text();
}

void WindowAutoRunView::showCompletion(const QString &text)
{
    m_controls.prompts->showInfo(text);
}

void WindowAutoRunView::showError(const QString &message)
{
    m_controls.prompts->showError(message);
}

// The window system's events are read on a thread of their own while the
// fetch blocks, but handed to the widgets only by the event loop, after what
// was posted meanwhile and, at times, after a timer that came due. One pass
// of the loop turns them into Qt's events and the next delivers them, so the
// loop runs until nothing is left, within a bound a stream of events cannot
// stretch.
void WindowAutoRunView::deliverWaitingInput()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
}

} // namespace pelmik
