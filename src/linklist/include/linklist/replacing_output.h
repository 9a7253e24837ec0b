// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where an export writes. A full disk or a pulled stick part way through must
// not leave half a new export where the previous one was, so the bytes go to
// a new file beside the target, which takes the target's place by a rename
// only once it is whole and on the disk. The writer gets a plain descriptor
// rather than a QSaveFile: the export's loop writes through write(2) at the
// speed of the kernel's copy, and the user's message depends on the errno of
// the call that failed, which QIODevice does not hand out.
#pragma once

#include <QByteArray>
#include <QString>

namespace pelmik
{

class ReplacingOutput
{
public:
    // Opens path for writing, throwing EInOutError with the message the
    // opening of that name gives. A regular file, a missing one and the file
    // a symbolic link leads to are replaced whole. Written in place, as
    // opened: anything that is not a regular file (a FIFO, a device), a file
    // with more than one name (replacing one name would part it from the
    // others), a file in a folder this user may not make files in or whose
    // owner the new file could not be given, and a link that leads nowhere.
    explicit ReplacingOutput(const QString &path);
    // Without commit(), the new file is removed and the target is left as it
    // was.
    ~ReplacingOutput();
    ReplacingOutput(const ReplacingOutput &) = delete;
    ReplacingOutput &operator=(const ReplacingOutput &) = delete;

    int fd() const { return m_fd; }

    // Puts the written bytes in place: flushes them to the disk and renames
    // the new file over the target. Throws EInOutError when the flush, the
    // close or the rename fails, and the target stays as it was.
    void commit();

private:
    void openInPlace(const QByteArray &name, int flags);
    bool startNewFile(const QByteArray &target, int existing);

    int m_fd = -1;
    QByteArray m_target;    // resolved; empty when written in place
    QByteArray m_temporary; // the new file while it is not yet in place
};

} // namespace pelmik
