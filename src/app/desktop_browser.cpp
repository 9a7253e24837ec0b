// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/desktop_browser.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace pelmik
{

namespace
{

// Hands web addresses to xdg-open under the environment kept at the start. The first call of
// kept() takes the snapshot, so it has to come before the program changes a variable. While a
// DesktopBrowser lives, QDesktopServices passes it the addresses of these schemes.
const char *const schemes[] = {"http", "https"};

QProcessEnvironment &kept()
{
    static QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    return environment;
}

} // namespace

void keepStartingEnvironment()
{
    kept();
}

QProcessEnvironment startingEnvironment()
{
    return kept();
}

DesktopBrowser::DesktopBrowser()
{
    // Qt finds the handler by this name, so open() must stay a slot called that.
    for (const char *scheme : schemes)
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
}

DesktopBrowser::~DesktopBrowser()
{
    for (const char *scheme : schemes)
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void DesktopBrowser::open(const QUrl &url)
{
    const QProcessEnvironment environment = startingEnvironment();
    const QString opener = QStandardPaths::findExecutable(
        QStringLiteral("xdg-open"),
        environment.value(QStringLiteral("PATH")).split(QDir::listSeparator(), Qt::SkipEmptyParts));
    if (opener.isEmpty())
        return;
    QProcess process;
    process.setProgram(opener);
    // The encoded address is plain ASCII, so Latin-1 loses nothing.
    process.setArguments({QString::fromLatin1(url.toEncoded())});
    process.setProcessEnvironment(environment);
    // Detached, so the opener outlives the local QProcess.
    process.startDetached();
}

} // namespace pelmik
