// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The two file formats of the link list: the link file it loads and the
// export files it writes. Bytes are taken and written unchanged.
#pragma once

#include <QString>

#include <functional>
#include <sys/types.h>

namespace pelmik
{

class LinkList;

// The reader's read call, with the signature of read(2). A test puts its own
// in place of the system's to make a read fail part way through a file.
using ReadCall = std::function<ssize_t(int fd, void *buffer, size_t size)>;

// Opens path for reading, then replaces the list with the file's cleaned
// lines: each line of 4 bytes or more, with every "www." and then every
// "http://" removed. A file that cannot be opened throws EInOutError and
// leaves the list and its marks untouched; so does anything that is not a
// regular file (a directory, FIFO, device or socket: "File access denied"),
// refused without waiting on it. A read failure after that throws
// EInOutError and keeps the entries read so far. The file is closed on every
// path.
void loadLinkFile(const QString &path, LinkList &list);
void loadLinkFile(const QString &path, LinkList &list, const ReadCall &read);

// Which entries an export writes: the clear ones ("good"), the ticked ones
// ("bad"), or those the run could not check. The first two leave out the
// third state.
enum class ExportKind { Good, Bad, Unjudged };

// Writes "http://" + text + CR LF for every entry of the kind, in list
// order, to a file that replaces path whole once every line is on the
// disk (the file a symbolic link leads to, with the old file's permissions).
// Throws EInOutError when the file cannot be created, written or closed, and
// path is then left as it was. What cannot be replaced, such as a FIFO or a
// device, is written in place (replacing_output.h), and there the lines
// before a failure may have gone out.
void exportLinks(const QString &path, const LinkList &list, ExportKind kind);

} // namespace pelmik
