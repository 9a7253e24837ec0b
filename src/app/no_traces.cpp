#include "no_traces.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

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
}
