// Start-up and end of the program: create the window, run the event loop,
// and turn a failure to create the window into the "Application Error" box
// and exit code 1.
#pragma once

#include <functional>
#include <memory>

class QApplication;
class TForm1;

using FormFactory = std::function<std::unique_ptr<TForm1>()>;

int runApplication(QApplication &app, const FormFactory &createForm);

// The window's fonts are named as the design names them; this maps them to
// faces the system has. Called once at start-up, before the window is made.
void installFontSubstitutes();
