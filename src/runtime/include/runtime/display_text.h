// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Entries, pages and wire data are bytes. This is the one place where bytes
// become text for the screen or for the browser view: valid UTF-8 is taken as
// UTF-8, anything else as Windows-1251 (the program's own 8-bit code page).
#pragma once

#include <QByteArrayView>
#include <QString>

namespace pelmik
{

// The rule's choice for these bytes: true when they are valid UTF-8.
bool isUtf8Text(QByteArrayView bytes);

// All of the bytes as text, by the rule.
QString displayText(QByteArrayView bytes);

// The most characters a line of the list or a label shows of one entry.
inline constexpr qsizetype DisplayLimit = 1000;
// The bytes that can make up DisplayLimit + 1 characters: an entry no longer
// than this is clipped from its own bytes alone.
inline constexpr qsizetype DisplayPrefixBytes = 4 * (DisplayLimit + 1);

// At most `limit` characters of the bytes' text, then "…" when the text goes
// on. Only a prefix of the bytes is decoded, so the cost does not grow with
// their length. `utf8` is the rule's choice for the whole bytes, which a
// caller showing the same long bytes again can keep.
QString clippedDisplayText(QByteArrayView bytes, bool utf8, qsizetype limit = DisplayLimit);
// The same, choosing by the rule over all of the bytes.
QString clippedDisplayText(QByteArrayView bytes, qsizetype limit = DisplayLimit);

} // namespace pelmik
