// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program keeps no state between runs, yet Qt and the OpenGL driver would
// each leave files in the user's home: the file dialog's history and last
// folder, and shader caches. Made at the very start of main, before
// QApplication, this turns those off or sends them to a temporary folder that
// goes when the object does. (The browser view keeps its own profile off the
// record.) Without XDG_RUNTIME_DIR, Qt would make a runtime folder in the
// temporary folder and leave it; the program then names one inside its own.
//
// One is left: the browser engine makes its certificate database in
// ~/.pki/nssdb when a page over https first needs it, and finds it through
// HOME alone. Pointing HOME elsewhere for the whole program would also give
// the processes it starts, such as the desktop's browser that a link label
// opens, a home that is not the user's.
//
// Run as root, the engine's helper processes make an empty "locales" folder
// beside the helper, which is under /usr; a user cannot write there, but root
// can. A copy of the helper in the temporary folder then runs in its place,
// so that the folder is made there and goes with it. Where the temporary
// folder lets no program run, the copy goes to a folder of root's own under
// the runtime folders, and failing that the installed helper runs.
//
// The temporary folder is the checked one (temporary_folder.h); root without
// one uses a private folder under /run, and with no folder at all the
// program does not start. The program keeps a lock in each of
// its folders while it runs, so that those a kill left behind are removed at
// the next start (left_folders.h).
#pragma once

#include <QTemporaryDir>
#include <optional>

namespace pelmik
{

class NoTraces
{
public:
    NoTraces();

    // Throws when there is no folder fit for the program's temporary files
    // (temporary_folder.h): Qt and the engine would use an unchecked /tmp.
    void requireTemporaryFolder() const;

    // Called once the browser engine has started: it has taken the helper's
    // place by then, and the processes the program starts later (the
    // desktop's browser, say) must not inherit it.
    void engineStarted() const;

private:
    QString makePrivateRunFolder();
    void giveRuntimeFolder();
    void moveEngineHelper(const QString &runtimeFolder);
    bool placeEngineHelper(const QString &helper, const QString &folder);

    // Declared first, so that it goes last: the others may lie inside it.
    std::optional<QTemporaryDir> m_privateFolder;
    std::optional<QTemporaryDir> m_settings;
    std::optional<QTemporaryDir> m_helperFolder;
    bool m_movedHelper = false;
    bool m_withoutFolder = false;
};

} // namespace pelmik
