// The program keeps no state between runs, yet Qt and the OpenGL driver would
// each leave files in the user's home: the file dialog's history and last
// folder, and shader caches. Made at the very start of main, before
// QApplication, this turns those off or sends them to a temporary folder that
// goes when the object does. (The browser view keeps its own profile off the
// record.)
//
// One is left: the browser engine makes its certificate database in
// ~/.pki/nssdb when a page over https first needs it, and finds it through
// HOME alone. Pointing HOME elsewhere for the whole program would also give
// the processes it starts, such as the desktop's browser that a link label
// opens, a home that is not the user's.
#pragma once

#include <QTemporaryDir>

class NoTraces
{
public:
    NoTraces();

private:
    QTemporaryDir m_settings;
};
