// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/window_prompts.h"

#include "app/app_title.h"
#include "app/dialog_start_folder.h"
#include "app/name_only_icon_provider.h"
#include "runtime/errors.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace pelmik
{

namespace
{

// Failed ticks stack their boxes, each opened inside the one below it. When
// one closes, the window manager gives the focus to whatever it likes, often
// the main window, which the boxes still block, and the keys go nowhere. So
// the box below takes the keyboard, and after the last one the control that
// had it before: Return pressed again and again closes one box each time.
void handFocusOnAfterBox(const QPointer<QWidget> &before)
{
    if (QWidget *next = QApplication::activeModalWidget()) {
        next->activateWindow();
        return;
    }
    if (before) {
        before->activateWindow();
        before->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace

void WindowPrompts::showError(const QString &message)
{
    const QPointer<QWidget> before = QApplication::focusWidget();
    QMessageBox box(QMessageBox::Critical, applicationTitle(), errorBoxText(message),
                    QMessageBox::Ok, m_owner);
    // Messages can quote an entry or an address, which may hold "<b>".
    box.setTextFormat(Qt::PlainText);
    box.exec();
    handFocusOnAfterBox(before);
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
    NameOnlyIconProvider icons; // outlives the dialog
    QFileDialog dialog(m_owner);
    dialog.setIconProvider(&icons);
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
    else
        dialog.setDirectory(dialogStartFolder());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    m_openFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().first();
}

std::optional<QString> WindowPrompts::saveFileName(const QString &initial)
{
    NameOnlyIconProvider icons; // outlives the dialog
    QFileDialog dialog(m_owner);
    dialog.setIconProvider(&icons);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt asks before an existing file is replaced: one wrong name must not
    // destroy the user's input list.
    if (!initial.isEmpty())
        dialog.selectFile(initial);
    else
        dialog.setDirectory(dialogStartFolder());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

bool WindowPrompts::confirmClose(int unexportedMarks)
{
    return askYesNo(closeQuestionText(unexportedMarks));
}

bool WindowPrompts::confirmDiscard(int unexportedMarks, bool runInProgress)
{
    return askYesNo(discardQuestionText(unexportedMarks, runInProgress));
}

bool WindowPrompts::askYesNo(const QString &question)
{
    QMessageBox box(QMessageBox::Question, applicationTitle(), question,
                    QMessageBox::Yes | QMessageBox::No, m_owner);
    // Named here rather than left to Qt's translations, which may be missing.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    // A Return or Escape pressed at once, out of habit, keeps every mark.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString closeQuestionText(int unexportedMarks)
{
    // "Отметок: N" reads right for every N, where "N отметок" would need the
    // number's own plural form.
    return QStringLiteral("Не выгружено отметок: %1.\nОни будут потеряны. Закрыть программу?")
        .arg(unexportedMarks);
}

QString discardQuestionText(int unexportedMarks, bool runInProgress)
{
    QStringList lines;
    if (unexportedMarks > 0)
        lines << QStringLiteral("Не выгружено отметок: %1.\nОни будут потеряны.")
                     .arg(unexportedMarks);
    if (runInProgress)
        lines << QStringLiteral("Идёт автопроверка. Она будет остановлена.");
    lines << QStringLiteral("Продолжить?");
    return lines.join(QLatin1Char('\n'));
}

void showApplicationError(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Application Error"), message,
                    QMessageBox::Ok);
    box.exec();
}

} // namespace pelmik
