// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Icons and kind names for the file dialogs, told from a file's name and its
// kind (folder, file, drive) alone. Qt's own provider asks the MIME database,
// which opens a file and reads it to guess its type: a special file that never
// answers, /proc/kmsg when the program runs as root, would then hold the
// dialog for good.
#pragma once

#include <QFileIconProvider>

namespace pelmik
{

class NameOnlyIconProvider : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override;
    QString type(const QFileInfo &info) const override;
};

} // namespace pelmik
