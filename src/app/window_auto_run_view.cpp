#include "window_auto_run_view.h"

#include "labeled_edit.h"
#include "rich_edit.h"
#include "runtime/display_text.h"
#include "runtime/prompts.h"
#include "unit1.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

QString WindowAutoRunView::baseDelayText() const
{
    return m_form.LabeledEdit1->text();
}

QString WindowAutoRunView::extraDelayText() const
{
    return m_form.LabeledEdit6->text();
}

ProxyFields WindowAutoRunView::proxyFields() const
{
    ProxyFields fields;
    fields.useProxy = m_form.CheckBox1->isChecked();
    fields.address = m_form.LabeledEdit2->text();
    fields.port = m_form.LabeledEdit3->text();
    fields.authentication = m_form.CheckBox2->isChecked();
    fields.login = m_form.LabeledEdit4->text();
    fields.password = m_form.LabeledEdit5->text();
    return fields;
}

void WindowAutoRunView::showEntry(const QByteArray &entry)
{
    // The label grows with its text, which is clipped: a long entry would
    // otherwise stretch it across the window and cost its length at every
    // paint.
    m_form.Label6->setText(clippedDisplayText(entry));
    m_form.Label6->adjustSize();
}

// A progress bar holds its position within its range: a new, shorter list
// keeps the previous run's bar full rather than emptying it, and a position
// beyond the end stands at the end.
void WindowAutoRunView::setProgressMaximum(int maximum)
{
    QProgressBar *bar = m_form.ProgressBar1;
    const int position = qMin(bar->value(), maximum);
    bar->setMaximum(maximum);
    bar->setValue(position);
}

void WindowAutoRunView::setProgressPosition(int position)
{
    QProgressBar *bar = m_form.ProgressBar1;
    bar->setValue(qBound(bar->minimum(), position, bar->maximum()));
}

void WindowAutoRunView::storePage(const QByteArray &page)
{
    m_form.RichEdit1->setText(page);
}

QByteArrayView WindowAutoRunView::storedPage() const
{
    return m_form.RichEdit1->text();
}

void WindowAutoRunView::showCompletion(const QString &text)
{
    m_form.prompts().showInfo(text);
}

void WindowAutoRunView::showError(const QString &message)
{
    m_form.prompts().showError(message);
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
