// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The automatic run's view of the main window: the delay edits it reads,
// Label6, the progress bar, the hidden page box, the boxes and the browser
// view. It is handed just those controls,
// not the window, so it cannot reach anything else of it.
#pragma once

#include "check/auto_run.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QWidget;

namespace pelmik
{

class BrowserWidget;
class Prompts;
class TRichEdit;

struct AutoRunControls {
    QLineEdit *baseDelay;   // LabeledEdit1
    QLineEdit *extraDelay;  // LabeledEdit6
    QLabel *entry;          // Label6
    QProgressBar *progress; // ProgressBar1
    TRichEdit *page;        // RichEdit1
    Prompts *prompts;
    // Bevel2: a back-off's countdown stays inside its border, where the
    // label is not covered.
    QWidget *entryFrame;
    // WebBrowser1, which opens the captcha page.
    BrowserWidget *browser = nullptr;
    // Puts the view's engine behind the run's proxy before it opens a
    // captcha; none where the view has no engine.
    std::function<void(const ProxyParams &)> useProxy;
};

class WindowAutoRunView : public AutoRunView
{
public:
    explicit WindowAutoRunView(const AutoRunControls &controls) : m_controls(controls) {}

    QString baseDelayText() const override;
    QString extraDelayText() const override;
    void showEntry(const QByteArray &entry) override;
    void showRetryWait(const QByteArray &entry, int secondsLeft) override;
    void setProgressMaximum(int maximum) override;
    void setProgressPosition(int position) override;
    void storePage(const QByteArray &page) override;
    QByteArrayView storedPage() const override;
    void showCompletion(const QString &text) override;
    void showError(const QString &message) override;
    void showCaptchaWait(const QByteArray &entry) override;
    void showPaused(const QByteArray &entry) override;
    void openCaptcha(const QByteArray &address, const ProxyParams &proxy) override;
    void showCaptchaNotice(const QString &text) override;
    void deliverWaitingInput() override;

private:
    // The entry and what the run waits for, the entry giving way to it.
    void showEntryWith(const QByteArray &entry, const QString &wait);

    AutoRunControls m_controls;
};

} // namespace pelmik
