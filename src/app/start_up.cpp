// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/start_up.h"

#include "app/quit_on_signal.h"
#include "app/unit1.h"
#include "app/window_prompts.h"
#include "runtime/errors.h"

#include <QApplication>
#include <QFont>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <cstdio>
#include <exception>

namespace pelmik
{

namespace
{

// The terminal hears nothing of a normal run, but a program that cannot
// start says why there too: the box may be on a display nobody looks at.
int failToStart(const QString &message)
{
    std::fprintf(stderr, "Application Error: %s\n", message.toUtf8().constData());
    std::fflush(stderr);
    showApplicationError(message);
    return 1;
}

} // namespace

int runApplication(QApplication &app, const FormFactory &createForm)
{
    std::unique_ptr<TForm1> form;
    try {
        form = createForm();
        form->centreOnScreen();
        form->show();
    } catch (const Exception &e) {
        return failToStart(e.message());
    } catch (const std::exception &e) {
        return failToStart(QString::fromLocal8Bit(e.what()));
    }
    // A termination signal that came while the window was made, its wake-up
    // perhaps taken by an event loop that ran before this one, ends the
    // program here: exec() would start afresh and forget it.
    if (!terminationSignalled())
        app.exec();
    // Closing the window ends the program normally, whatever the loop says.
    return 0;
}

// The window's fonts are named as the design names them; on a system without
// them, metric-compatible faces keep the captions within their controls.
void installFontSubstitutes()
{
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("Verdana"), {QStringLiteral("DejaVu Sans")});
}

void drawBrowserViewInSoftware()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

} // namespace pelmik
