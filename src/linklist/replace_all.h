// The substring replacement used to clean addresses and to build query
// addresses. Bytes in, bytes out: no case folding, no character sets.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Replaces every occurrence of pattern in text by replacement, left to right
// and without overlapping; the replacement is never searched again. An empty
// pattern or an empty text gives text unchanged.
QByteArray ReplaceAll(const QByteArray &text, const QByteArray &pattern,
                      const QByteArray &replacement);

// ReplaceAll(text, pattern, "") done inside the buffer [data, data + size):
// the loader cleans a million lines with it without one allocation per line.
// Returns the new length; the bytes past it are left as they were.
qsizetype RemoveAllInPlace(char *data, qsizetype size, QByteArrayView pattern);
