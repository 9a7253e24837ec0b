// The line rules of a link file, fed block by block so that a file of any
// size is read with a fixed buffer and a line may span blocks:
// - a line ends at LF; every CR is dropped (the CR of CR LF and a lone CR);
// - byte 26 is the old end-of-text mark: the line before it is kept and
//   nothing after it is read, wherever on the line it stands;
// - a last line without a line end counts like the others;
// - a line of 4 bytes or more becomes an entry, cleaned of "www." and then of
//   "http://"; a shorter line adds nothing.
#pragma once

#include "linklist/packed_texts.h"

#include <QByteArrayView>

class LinkLines
{
public:
    // Takes the next block of the file. Does nothing once the end mark is met.
    void feed(QByteArrayView block);
    // The file has ended: keeps a last line without a line end.
    void finish();
    // True once byte 26 has been met; the rest of the file need not be read.
    bool atEndMark() const { return m_endMark; }

    // Space for the entries of a file of that many bytes (they never exceed it).
    void reserve(qsizetype fileSize) { m_entries.reserve(fileSize); }
    PackedTexts &entries() { return m_entries; }

private:
    void endLine();

    PackedTexts m_entries;
    bool m_endMark = false;
};
