// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window is Russian, and so are the parts Qt draws itself: the file
// dialogs, the buttons of its questions, the edits' and the browser view's
// menus. Qt's own Russian translations (Debian's qt6-translations-l10n, in
// Qt's translations folder) are loaded whatever the user's locale. The
// program's own boxes keep their "OK", which the translation leaves as it is.
// Without the package Qt speaks English, and nothing else changes.
#pragma once

class QCoreApplication;

namespace pelmik
{

// Called once, after the application object exists and before any window is
// made: Qt's widgets take their texts when they are made.
void installQtTranslations(QCoreApplication &app);

} // namespace pelmik
