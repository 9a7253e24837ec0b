// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up and end of the program: create the window, run the event loop,
// and turn a failure to create the window into the "Application Error" box,
// the same text on the error output, and exit code 1.
#pragma once

#include <functional>
#include <memory>

class QApplication;

namespace pelmik
{

class TForm1;

using FormFactory = std::function<std::unique_ptr<TForm1>()>;

int runApplication(QApplication &app, const FormFactory &createForm);

// The window's fonts are named as the design names them; this maps them to
// faces the system has. Called once at start-up, before the window is made.
void installFontSubstitutes();

// The browser view draws with Qt Quick, by default through OpenGL, and a
// window holding such a view is then composed through OpenGL as a whole on
// every repaint of any of its controls. Without a graphics card (a virtual
// machine, a remote session) that is a software OpenGL renderer: 10 ms and
// more a click. Qt Quick's software renderer instead paints the view like any
// other control and the window is drawn as a plain window. Called once at
// start-up, before the view is made.
void drawBrowserViewInSoftware();

} // namespace pelmik
