// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/dialog_start_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace pelmik
{

QString dialogStartFolder()
{
    // The desktop's own name for it (XDG_DOCUMENTS_DIR), else ~/Documents.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

} // namespace pelmik
