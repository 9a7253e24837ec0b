// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The line rules of a link file, taken block by block so that a file of any
// size is read with a fixed block and a line may span blocks:
// - a line ends at LF; every CR is dropped (the CR of CR LF and a lone CR);
// - byte 26 is the old end-of-text mark: the line before it is kept and
//   nothing after it is read, wherever on the line it stands;
// - a last line without a line end counts like the others;
// - a line of 4 bytes or more becomes an entry, cleaned of "www." and then of
//   "http://"; a shorter line adds nothing.
// The blocks are written straight into the entries' buffer and cut into
// entries where they lie, so each byte of the file is copied once, by the
// read itself.
#pragma once

#include "linklist/packed_texts.h"

#include <QByteArrayView>

namespace pelmik
{

class LinkLines
{
public:
    // Takes the next block of the file. Does nothing once the end mark is met.
    void feed(QByteArrayView block);
    // Room for the next block in the entries' buffer, of at most *size bytes
    // (set to what it is): the reader reads the file there, then says how
    // much came with takeRead().
    char *readArea(qsizetype *size);
    void takeRead(qsizetype got);
    // The file has ended: keeps a last line without a line end.
    void finish();
    // True once byte 26 has been met; the rest of the file need not be read.
    bool atEndMark() const { return m_endMark; }

    // Space for the entries of a file of that many bytes (they never exceed
    // it), and for their ends as many as the first block suggests.
    void reserve(qsizetype fileSize);
    PackedTexts &entries() { return m_entries; }

    // The ends to reserve for a file of fileSize bytes whose first block of
    // blockSize bytes kept keptInBlock entries.
    static qsizetype endsToReserve(qsizetype keptInBlock, qsizetype blockSize, qsizetype fileSize);

private:
    void take(qsizetype from);
    qsizetype endLine(qsizetype lineEnd);

    PackedTexts m_entries;
    qsizetype m_fileSize = 0;
    qsizetype m_areaStart = 0;
    bool m_endMark = false;
    bool m_endsReserved = false;
};

} // namespace pelmik
