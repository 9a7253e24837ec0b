// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's fonts are given in pixels, as the controls' sizes are, so
// that a label's text fits its box whatever the screen's dots per inch.
#pragma once

#include <QFont>
#include <QString>

namespace pelmik
{

inline QFont pixelFont(const QString &family, int pixels, bool bold = false, bool underline = false)
{
    // Cyrillic needs no separate character set in Qt: every font is Unicode.
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

} // namespace pelmik
