// The automatic run's view of the main window: the delay and proxy edits it
// reads, Label6, the progress bar, the hidden page box and the boxes.
#pragma once

#include "check/auto_run.h"

class TForm1;

class WindowAutoRunView : public AutoRunView
{
public:
    explicit WindowAutoRunView(TForm1 &form) : m_form(form) {}

    QString baseDelayText() const override;
    QString extraDelayText() const override;
    ProxyFields proxyFields() const override;
    void showEntry(const QByteArray &entry) override;
    void setProgressMaximum(int maximum) override;
    void setProgressPosition(int position) override;
    void storePage(const QByteArray &page) override;
    QByteArrayView storedPage() const override;
    void showCompletion(const QString &text) override;
    void showError(const QString &message) override;
    void deliverWaitingInput() override;

private:
    TForm1 &m_form;
};
