// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/signal_dispositions.h"

#include <QByteArray>
#include <QFile>
#include <QList>

namespace pelmik
{

// Reads the hexadecimal SigCgt mask from the process's status under /proc, where signal n is bit n
// - 1: SIGTERM, 15, is mask 4000. An unreadable status gives false.
bool catches(qint64 process, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

} // namespace pelmik
