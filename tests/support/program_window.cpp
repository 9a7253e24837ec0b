// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/program_window.h"

#include "support/x_display.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFile>
#include <QTest>

namespace pelmik
{

// Drives a running program from outside through XDisplay and reads its process tree from /proc.
// nameThroughDialog() goes through untilDone() twice, first to get a dialog on the screen and then
// to fill and dismiss it, and looks the main window up afresh for each click.
QString mainWindowTitle()
{
    return QStringLiteral("^Pelmik 1\\.02$");
}

quint32 mainWindowNow()
{
    return XDisplay::waitForWindow(mainWindowTitle(), 10000);
}

bool untilDone(const std::function<bool()> &act, const std::function<bool()> &done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    do {
        // A false from the action ends the whole attempt at once; only an unmet condition leads to
        // another round.
        if (!act())
            return false;
        // The deadline is looked at between rounds only, so the action runs at least once and the
        // last wait may pass timeoutMs by about 3 seconds.
        if (QTest::qWaitFor(done, 3000))
            return true;
    } while (!deadline.hasExpired());
    return false;
}

bool nameThroughDialog(QPoint button, const QString &name)
{
    quint32 dialog = 0;
    const auto dialogShown = [&] {
        for (quint32 w : XDisplay::windows(QStringLiteral(".")))
            if (!XDisplay::windows(mainWindowTitle()).contains(w))
                dialog = w;
        return dialog != 0;
    };
    return untilDone([&] { return XDisplay::click(mainWindowNow(), button); }, dialogShown,
                     60000) &&
           untilDone(
               [&] {
                   // Selecting everything first makes a repeated round replace the name typed
                   // before instead of adding to it.
                   return XDisplay::focus(dialog) && XDisplay::key(QStringLiteral("ctrl+a")) &&
                          XDisplay::type(name) && XDisplay::key(QStringLiteral("Return"));
               },
               [&] { return !XDisplay::windows(QStringLiteral(".")).contains(dialog); }, 60000);
}

bool loadThroughDialog(const QString &links)
{
    return nameThroughDialog({22 + 48, 472 + 12}, links);
}

QList<QByteArray> childProcesses(qint64 program)
{
    QList<QByteArray> children;
    QDirIterator tasks(QStringLiteral("/proc/%1/task").arg(program),
                       QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        QFile list(tasks.next() + QStringLiteral("/children"));
        if (!list.open(QIODevice::ReadOnly))
            continue;
        // The list is separated by spaces and may end in one, which leaves an empty piece to drop.
        for (const QByteArray &child : list.readAll().split(' '))
            if (!child.trimmed().isEmpty())
                children << child.trimmed();
    }
    return children;
}

QStringList helperPrograms(qint64 program)
{
    QStringList programs;
    for (const QByteArray &child : childProcesses(program)) {
        const QString exe =
            QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(QString::fromLatin1(child)));
        if (exe.endsWith(QStringLiteral("/QtWebEngineProcess")))
            programs << exe;
    }
    return programs;
}

} // namespace pelmik
