#include "window_prompts.h"

#include "runtime/app_title.h"
#include "runtime/errors.h"

#include <QFileDialog>
#include <QMessageBox>

void WindowPrompts::showError(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, applicationTitle(), errorBoxText(message),
                    QMessageBox::Ok, m_owner);
    // Messages can quote an entry or an address, which may hold "<b>".
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void WindowPrompts::showInfo(const QString &text)
{
    // No parent: the box is centred on the screen, not on the window.
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

std::optional<QString> WindowPrompts::openFileName(const QString &initial,
                                                   const QStringList &filters)
{
    QFileDialog dialog(m_owner);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The name of a file that does not exist is accepted; opening it then
    // reports the error.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    if (filters.contains(m_openFilter))
        dialog.selectNameFilter(m_openFilter);
    else if (!filters.isEmpty())
        dialog.selectNameFilter(filters.first());
    if (!initial.isEmpty())
        dialog.selectFile(initial);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    m_openFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().first();
}

std::optional<QString> WindowPrompts::saveFileName(const QString &initial)
{
    QFileDialog dialog(m_owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt asks before an existing file is replaced: one wrong name must not
    // destroy the user's input list.
    if (!initial.isEmpty())
        dialog.selectFile(initial);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

void showApplicationError(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Application Error"), message,
                    QMessageBox::Ok);
    box.exec();
}
