// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/app_title.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace pelmik
{

// Cuts the file name at its first dot, keeps its first character and lowers the rest:
// "/opt/PELMIK.1.bin" gives "Pelmik", while a name that starts with a dot gives an empty title.
QString applicationTitleFor(const QString &executablePath)
{
    QString name = QFileInfo(executablePath).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString applicationTitle()
{
    return applicationTitleFor(QCoreApplication::applicationFilePath());
}

} // namespace pelmik
