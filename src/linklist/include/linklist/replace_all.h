// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The substring replacement used to clean addresses and to build query
// addresses. Bytes in, bytes out: no case folding, no character sets.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace pelmik
{

// Replaces every occurrence of pattern in text by replacement, left to right
// and without overlapping; the replacement is never searched again. An empty
// pattern or an empty text gives text unchanged.
QByteArray ReplaceAll(const QByteArray &text, const QByteArray &pattern,
                      const QByteArray &replacement);

// ReplaceAll(ReplaceAll(text, first, ""), second, "") done inside the buffer
// [data, data + size) in one pass: the loader cleans a million lines with it
// without one allocation per line, moving each byte at most once. Returns the
// new length; the bytes past it are left as they were.
qsizetype RemoveBothInPlace(char *data, qsizetype size, QByteArrayView first,
                            QByteArrayView second);

} // namespace pelmik
