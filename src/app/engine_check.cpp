#include "engine_check.h"

#include "runtime/errors.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringList>

void requireWebEngine()
{
    const QString helper = QStringLiteral("QtWebEngineProcess");
    QStringList places;
    // An override is the only place the engine looks when it is set.
    const QString override = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    if (!override.isEmpty()) {
        places << override;
    } else {
        places << QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + u'/' + helper
               << QCoreApplication::applicationDirPath() + u'/' + helper;
    }
    for (const QString &place : places) {
        const QFileInfo file(place);
        if (file.isFile() && file.isExecutable())
            return;
    }
    throw Exception(QStringLiteral("The web browser component cannot start: its helper "
                                   "program %1 was not found (looked for %2)")
                        .arg(helper, places.join(QStringLiteral(", "))));
}
