// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/no_traces.h"

#include "app/temporary_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QSettings>
#include <unistd.h>

namespace pelmik
{

namespace
{

const char helperVariable[] = "QTWEBENGINEPROCESS_PATH";
const char runtimeVariable[] = "XDG_RUNTIME_DIR";

} // namespace

NoTraces::NoTraces()
{
    dropUnsafeTemporaryFolder();
    const QString runtimeFolder = qEnvironmentVariable(runtimeVariable);
    // An empty path here is a system without a temporary folder; Qt would
    // then name its folders from "/".
    const QString temporary = QDir::tempPath();
    // Named, since QTemporaryDir cannot use the program's name before
    // QApplication exists.
    if (!temporary.isEmpty())
        m_settings.emplace(temporary + QStringLiteral("/pelmik-settings-XXXXXX"));
    const bool haveFolder = m_settings && m_settings->isValid();

    // Mesa reads this when the first OpenGL context is made, in this process
    // and in the browser engine's helpers, which inherit it.
    qputenv("MESA_SHADER_CACHE_DISABLE", "true");
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    // Qt's file dialogs keep their history in the user's QtProject settings.
    // Without a folder of its own the program points them where nothing can
    // be written, and the history is not kept.
    const QString settings = haveFolder ? m_settings->path() : QStringLiteral("/dev/null");
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, settings);
    if (!haveFolder)
        return;
    if (runtimeFolder.isEmpty())
        giveRuntimeFolder();
    if (geteuid() == 0)
        moveEngineHelper(runtimeFolder);
}

void NoTraces::giveRuntimeFolder()
{
    // Else Qt makes "runtime-<user>" in the temporary folder, and leaves it.
    const QString runtime = m_settings->path() + QStringLiteral("/runtime");
    if (QDir().mkdir(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        qputenv(runtimeVariable, QFile::encodeName(runtime));
}

void NoTraces::moveEngineHelper(const QString &runtimeFolder)
{
    // A helper the user chose is left alone, and so is a missing one: the
    // engine's start-up check reports that.
    if (qEnvironmentVariableIsSet(helperVariable))
        return;
    const QString helper = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) +
                           QStringLiteral("/QtWebEngineProcess");
    if (!QFile::exists(helper))
        return;
    if (placeEngineHelper(helper, m_settings->path()))
        return;
    // The temporary folder does not let programs run (mounted noexec, as
    // hardened systems have it). Root's runtime folders, emptied at boot,
    // are the next places; a folder of the program's own there goes at exit.
    for (const QString &base : {runtimeFolder, QStringLiteral("/run")}) {
        if (!isSafeFolder(base))
            continue;
        m_helperFolder.emplace(base + QStringLiteral("/pelmik-engine-XXXXXX"));
        if (m_helperFolder->isValid() && placeEngineHelper(helper, m_helperFolder->path()))
            return;
        m_helperFolder.reset();
    }
    // Nowhere: the installed helper runs, and may leave its empty folder.
}

bool NoTraces::placeEngineHelper(const QString &helper, const QString &folder)
{
    const QString copy = folder + QStringLiteral("/QtWebEngineProcess");
    if (!QFile::copy(helper, copy))
        return false;
    // The kernel answers for the file system's noexec too.
    if (::access(QFile::encodeName(copy).constData(), X_OK) != 0) {
        QFile::remove(copy);
        return false;
    }
    qputenv(helperVariable, QFile::encodeName(copy));
    m_movedHelper = true;
    return true;
}

void NoTraces::engineStarted() const
{
    if (m_movedHelper)
        qunsetenv(helperVariable);
}

} // namespace pelmik
