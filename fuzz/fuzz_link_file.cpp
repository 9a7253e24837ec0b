// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Feeds arbitrary bytes as a link file to the link-file reader and checks its
// entries against the file's line rules written out plainly: a line ends at
// LF, every CR is dropped, byte 26 ends the file, a line of 4 bytes or more
// is kept without its "www." and then its "http://". The first byte of an
// input picks the size of the blocks the line splitter is fed in; with its top
// bit set the bytes also go through the loader itself, from a file in memory.
#include "linklist/link_file.h"
#include "linklist/link_lines.h"
#include "linklist/link_list.h"
#include "linklist/replace_all.h"
#include "runtime/errors.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

using namespace pelmik;

namespace
{

QList<QByteArray> expectedEntries(const QByteArray &file)
{
    QList<QByteArray> entries;
    QByteArray line;
    const auto endLine = [&] {
        if (line.size() >= 4)
            entries.append(ReplaceAll(ReplaceAll(line, "www.", ""), "http://", ""));
        line.clear();
    };
    for (const char c : file) {
        if (c == 26) {
            endLine();
            return entries;
        }
        if (c == '\n')
            endLine();
        else if (c != '\r')
            line += c;
    }
    if (!line.isEmpty())
        endLine();
    return entries;
}

// One file in memory for the whole run: the loader reads it by its path.
int memoryFile()
{
    static const int fd = ::memfd_create("links", MFD_CLOEXEC);
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype block = 1 + (data[0] & 0x3f);
    const bool throughLoader = data[0] & 0x80;
    const QByteArray file(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QList<QByteArray> expected = expectedEntries(file);

    LinkLines lines;
    for (qsizetype at = 0; at < file.size(); at += block)
        lines.feed(QByteArrayView(file.constData() + at, std::min(block, file.size() - at)));
    lines.finish();
    const PackedTexts &entries = lines.entries();
    if (entries.count() != expected.size())
        std::abort();
    for (qsizetype i = 0; i < entries.count(); ++i)
        if (entries.at(i) != expected[i])
            std::abort();

    if (throughLoader) {
        const int fd = memoryFile();
        if (fd < 0 || ::ftruncate(fd, 0) != 0 ||
            ::pwrite(fd, file.constData(), size_t(file.size()), 0) != file.size())
            std::abort();
        LinkList list;
        try {
            loadLinkFile(QStringLiteral("/proc/self/fd/%1").arg(fd), list);
        } catch (const Exception &) {
            std::abort(); // a file in memory always reads
        }
        if (list.count() != expected.size())
            std::abort();
        for (int i = 0; i < list.count(); ++i)
            if (list.textView(i) != expected[i])
                std::abort();
    }
    return 0;
}
