// Entries, pages and wire data are bytes. This is the one place where bytes
// become text for the screen: valid UTF-8 is shown as UTF-8, anything else as
// Windows-1251 (the program's own 8-bit code page).
#pragma once

#include <QByteArray>
#include <QString>

QString displayText(const QByteArray &bytes);
