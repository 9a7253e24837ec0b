#include "no_traces.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QSettings>
#include <unistd.h>

namespace
{

const char helperVariable[] = "QTWEBENGINEPROCESS_PATH";

} // namespace

// Named, since QTemporaryDir cannot use the program's name before
// QApplication exists.
NoTraces::NoTraces() : m_settings(QDir::tempPath() + QStringLiteral("/pelmik-settings-XXXXXX"))
{
    // Mesa reads this when the first OpenGL context is made, in this process
    // and in the browser engine's helpers, which inherit it.
    qputenv("MESA_SHADER_CACHE_DISABLE", "true");
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    // Qt's file dialogs keep their history in the user's QtProject settings.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, m_settings.path());
    if (geteuid() == 0)
        moveEngineHelper();
}

void NoTraces::moveEngineHelper()
{
    // A helper the user chose is left alone, and so is a missing one: the
    // engine's start-up check reports that.
    if (qEnvironmentVariableIsSet(helperVariable))
        return;
    const QString helper = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) +
                           QStringLiteral("/QtWebEngineProcess");
    const QString copy = m_settings.path() + QStringLiteral("/QtWebEngineProcess");
    if (!QFile::copy(helper, copy))
        return;
    qputenv(helperVariable, QFile::encodeName(copy));
    m_movedHelper = true;
}

void NoTraces::engineStarted() const
{
    if (m_movedHelper)
        qunsetenv(helperVariable);
}
