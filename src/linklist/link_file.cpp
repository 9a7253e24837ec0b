// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "linklist/link_file.h"

#include "linklist/link_lines.h"
#include "linklist/link_list.h"
#include "linklist/packed_texts.h"
#include "linklist/replacing_output.h"
#include "runtime/errors.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmik
{

// The files are handled through the system calls rather than QFile because
// the user's message depends on the system's error code, which QFile does not
// hand out.
namespace
{

constexpr qsizetype BlockSize = 1 << 20;

// Whether the folder that would hold name exists: a name that is missing
// from an existing folder is "File not found", one whose folder is missing is
// a path that was not found.
bool folderExists(const QByteArray &name)
{
    const qsizetype slash = name.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? "/" : name.left(slash);
    struct stat info;
    return ::stat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isSpecialFile(const QByteArray &name)
{
    struct stat info;
    return ::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

// What the loader may open: only a regular file comes to an end. A FIFO can
// wait for ever and a device can give bytes until memory runs out; both are
// refused as the opening of a directory is.
enum class Accept { RegularOnly, Anything };

class FileDescriptor
{
public:
    FileDescriptor(const QString &path, int flags, Accept accept = Accept::Anything)
    {
        const QByteArray name = QFile::encodeName(path);
        do
            m_fd = ::open(name.constData(), flags | O_CLOEXEC, 0666);
        while (m_fd < 0 && errno == EINTR);
        if (m_fd >= 0)
            return;
        const int err = errno;
        if (err == ENOENT && !folderExists(name))
            throw EInOutError(IoCode::PathNotFound);
        // A socket, or a device without its driver, cannot even be opened.
        if (accept == Accept::RegularOnly && isSpecialFile(name))
            throw EInOutError(IoCode::AccessDenied);
        throw EInOutError::fromErrno(err, FileStep::Open);
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int fd() const { return m_fd; }

    // Closing can be where a delayed write error shows (a full disk on a
    // network file system), so its result counts.
    void close()
    {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && errno != EINTR)
            throw EInOutError::fromErrno(errno, FileStep::Close);
    }

private:
    int m_fd = -1;
};

void writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw EInOutError::fromErrno(errno, FileStep::Write);
        }
        data += written;
        size -= written;
    }
}

} // namespace

void loadLinkFile(const QString &path, LinkList &list)
{
    loadLinkFile(path, list, ::read);
}

void loadLinkFile(const QString &path, LinkList &list, const ReadCall &read)
{
    FileDescriptor file(path, O_RDONLY | O_NONBLOCK, Accept::RegularOnly);
    struct stat info;
    if (::fstat(file.fd(), &info) != 0)
        throw EInOutError::fromErrno(errno, FileStep::Open);
    // Before the list is touched.
    if (!S_ISREG(info.st_mode))
        throw EInOutError(IoCode::AccessDenied);

    LinkLines lines;
    if (info.st_size > 0)
        lines.reserve(qsizetype(info.st_size));

    int readError = 0;
    while (!lines.atEndMark()) {
        // Read straight into the list's own buffer.
        qsizetype size = BlockSize;
        char *area = lines.readArea(&size);
        const ssize_t got = read(file.fd(), area, size_t(size));
        if (got < 0) {
            const int error = errno;
            lines.takeRead(0);
            if (error == EINTR)
                continue;
            readError = error;
            break;
        }
        lines.takeRead(got);
        if (got == 0)
            break;
    }
    if (readError)
        lines.entries().discardPending(); // a line cut short by the failure
    else
        lines.finish();

    // The file is open: from here the list is replaced, and a read failure
    // keeps the lines read before it.
    lines.entries().squeeze();
    list.assign(std::move(lines.entries()));
    if (readError)
        throw EInOutError::fromErrno(readError, FileStep::Read);
    file.close();
}

void exportLinks(const QString &path, const LinkList &list, ExportKind kind)
{
    static constexpr char Scheme[] = "http://";
    static constexpr qsizetype SchemeSize = sizeof Scheme - 1;
    static constexpr qsizetype Around = SchemeSize + 2; // the scheme and CR LF

    ReplacingOutput file(path);

    // Half a million lines are written in the time the kernel takes to copy
    // their bytes only if each line costs next to nothing: the entries and
    // marks are walked as held, with no index checked, and each line is
    // copied whole into a buffer that goes out when the next line would not
    // fit.
    const PackedTexts &texts = list.texts();
    const char *const bytes = texts.constBytes();
    const qsizetype *const ends = texts.ends();
    // The entries wanted, a bit each, worked out for all at once: a few
    // microseconds for a million, and the loop below stays one test a line.
    QBitArray wanted;
    switch (kind) {
    case ExportKind::Good:
        wanted = ~(list.marks() | list.unjudgedMarks());
        break;
    case ExportKind::Bad:
        wanted = list.marks();
        break;
    case ExportKind::Unjudged:
        wanted = list.unjudgedMarks();
        break;
    }
    const auto *const marks = reinterpret_cast<const unsigned char *>(wanted.bits());
    const qsizetype count = texts.count();

    QByteArray buffer(BlockSize, Qt::Uninitialized);
    char *const first = buffer.data();
    char *const last = first + buffer.size();
    char *out = first;
    qsizetype begin = 0;
    for (qsizetype i = 0; i < count; begin = ends[i++]) {
        if (!((marks[i >> 3] >> (i & 7)) & 1))
            continue;
        const qsizetype size = ends[i] - begin;
        if (last - out < size + Around) {
            writeAll(file.fd(), first, out - first);
            out = first;
            if (size + Around > buffer.size()) {
                // A line longer than the buffer goes out as it is.
                writeAll(file.fd(), Scheme, SchemeSize);
                writeAll(file.fd(), bytes + begin, size);
                writeAll(file.fd(), "\r\n", 2);
                continue;
            }
        }
        std::memcpy(out, Scheme, SchemeSize);
        std::memcpy(out + SchemeSize, bytes + begin, size_t(size));
        out += SchemeSize + size;
        *out++ = '\r';
        *out++ = '\n';
    }
    writeAll(file.fd(), first, out - first);
    file.commit();
}

} // namespace pelmik
