// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The desktop's browser, which the link labels hand their addresses to. It
// must get the environment the user started the program with: the program
// changes its own for itself and the engine's helpers (a private
// XDG_RUNTIME_DIR that goes at exit, the checked TMPDIR, the helper's
// variables), and a browser started with those would lose its runtime folder
// when the program ends. Qt's own opener passes the program's environment on
// and takes no other, so the program opens http and https addresses itself,
// with xdg-open as Qt's opener would, through QDesktopServices' handler for
// those schemes; a handler that a test sets there takes its place.
#pragma once

#include <QObject>
#include <QProcessEnvironment>
#include <QUrl>

namespace pelmik
{

// Called first thing in main, before the program changes anything in it.
void keepStartingEnvironment();
// The environment as keepStartingEnvironment() found it.
QProcessEnvironment startingEnvironment();

// Registered for http and https while it lives.
class DesktopBrowser : public QObject
{
    Q_OBJECT
public:
    DesktopBrowser();
    ~DesktopBrowser() override;

public slots:
    // Started and forgotten: a missing opener is not the program's concern.
    void open(const QUrl &url);
};

} // namespace pelmik
