#include "link_file.h"

#include "linklist/link_lines.h"
#include "linklist/link_list.h"
#include "runtime/errors.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The files are handled through the system calls rather than QFile because
// the user's message depends on the system's error code, which QFile does not
// hand out.
namespace
{

constexpr qsizetype BlockSize = 1 << 20;

class FileDescriptor
{
public:
    FileDescriptor(const QString &path, int flags)
    {
        const QByteArray name = QFile::encodeName(path);
        do
            m_fd = ::open(name.constData(), flags | O_CLOEXEC, 0666);
        while (m_fd < 0 && errno == EINTR);
        if (m_fd < 0)
            throw EInOutError::fromErrno(errno);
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
            throw EInOutError::fromErrno(errno);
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
            throw EInOutError::fromErrno(errno);
        }
        data += written;
        size -= written;
    }
}

} // namespace

void loadLinkFile(const QString &path, LinkList &list)
{
    FileDescriptor file(path, O_RDONLY);
    struct stat info;
    if (::fstat(file.fd(), &info) != 0)
        throw EInOutError::fromErrno(errno);
    // Opening a directory for reading succeeds here; refuse it as the open
    // that it is, before the list is touched.
    if (S_ISDIR(info.st_mode))
        throw EInOutError::fromErrno(EISDIR);

    LinkLines lines;
    if (S_ISREG(info.st_mode) && info.st_size > 0)
        lines.reserve(qsizetype(info.st_size));

    QByteArray block(BlockSize, Qt::Uninitialized);
    int readError = 0;
    while (!lines.atEndMark()) {
        const ssize_t got = ::read(file.fd(), block.data(), size_t(block.size()));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            readError = errno;
            break;
        }
        if (got == 0)
            break;
        lines.feed(QByteArrayView(block.constData(), got));
    }
    if (!readError)
        lines.finish();

    // The file is open: from here the list is replaced, and a read failure
    // keeps the lines read before it.
    lines.entries().squeeze();
    list.assign(std::move(lines.entries()));
    if (readError)
        throw EInOutError::fromErrno(readError);
    file.close();
}

void exportLinks(const QString &path, const LinkList &list, bool bad)
{
    static constexpr QByteArrayView Scheme = "http://";
    static constexpr QByteArrayView LineEnd = "\r\n";

    FileDescriptor file(path, O_WRONLY | O_CREAT | O_TRUNC);
    QByteArray buffer;
    buffer.reserve(BlockSize);
    const int count = list.count();
    for (int i = 0; i < count; ++i) {
        if (list.isBad(i) != bad)
            continue;
        const QByteArrayView text = list.textView(i);
        buffer.append(Scheme);
        if (buffer.size() + text.size() > BlockSize) {
            // A long entry goes out as it is rather than through the buffer.
            writeAll(file.fd(), buffer.constData(), buffer.size());
            buffer.clear();
            writeAll(file.fd(), text.data(), text.size());
        } else {
            buffer.append(text);
        }
        buffer.append(LineEnd);
        if (buffer.size() >= BlockSize - 64) {
            writeAll(file.fd(), buffer.constData(), buffer.size());
            buffer.clear();
        }
    }
    writeAll(file.fd(), buffer.constData(), buffer.size());
    file.close();
}
