// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/no_traces.h"

#include "app/left_folders.h"
#include "app/temporary_folder.h"
#include "runtime/errors.h"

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
const char temporaryVariable[] = "TMPDIR";

} // namespace

NoTraces::NoTraces()
{
    const QString runtimeFolder = qEnvironmentVariable(runtimeVariable);
    QString temporary = checkedTemporaryFolder();
    if (temporary.isEmpty() && ::geteuid() == 0)
        temporary = makePrivateRunFolder();
    // Qt and the engine's helpers take the folder from here, as checked:
    // not the link the user's TMPDIR may be, which could point elsewhere by
    // the time they look. Without a folder, nothing of the program's is made.
    if (temporary.isEmpty()) {
        qunsetenv(temporaryVariable);
        m_withoutFolder = true;
    } else
        qputenv(temporaryVariable, QFile::encodeName(temporary));

    removeLeftFolders({temporary, checkedFolder(runtimeFolder), QStringLiteral("/run")});
    if (!temporary.isEmpty())
        m_settings.emplace(folderTemplate(temporary, "settings"));
    const bool haveFolder = m_settings && m_settings->isValid();
    if (haveFolder)
        lockFolder(m_settings->path());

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

// Root without a temporary folder it may use (none, or one that others can
// swap): a folder of its own under /run, emptied at boot, which goes at exit.
QString NoTraces::makePrivateRunFolder()
{
    const QString run = checkedFolder(QStringLiteral("/run"));
    if (run.isEmpty())
        return {};
    m_privateFolder.emplace(folderTemplate(run, "tmp"));
    if (m_privateFolder->isValid()) {
        lockFolder(m_privateFolder->path());
        return m_privateFolder->path();
    }
    m_privateFolder.reset();
    return {};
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
    for (const QString &candidate : {runtimeFolder, QStringLiteral("/run")}) {
        const QString base = checkedFolder(candidate);
        if (base.isEmpty())
            continue;
        m_helperFolder.emplace(folderTemplate(base, "engine"));
        if (m_helperFolder->isValid()) {
            lockFolder(m_helperFolder->path());
            if (placeEngineHelper(helper, m_helperFolder->path()))
                return;
        }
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

void NoTraces::requireTemporaryFolder() const
{
    if (m_withoutFolder)
        throw Exception(
            QStringLiteral(
                "Pelmik не может начать работу: нет папки для временных файлов, которую не "
                "могут подменить другие пользователи. Подходят TMPDIR или /tmp, если это ваша "
                "папка или папка root, в которую другие не пишут (или с битом sticky, как у "
                "/tmp), и ваша папка XDG_RUNTIME_DIR (/run/user/%1) с правами 700.")
                .arg(::geteuid()));
}

void NoTraces::engineStarted() const
{
    if (m_movedHelper)
        qunsetenv(helperVariable);
}

} // namespace pelmik
