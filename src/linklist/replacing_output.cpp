// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "linklist/replacing_output.h"

#include "runtime/errors.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace pelmik
{

namespace
{

int openRetrying(const QByteArray &name, int flags, mode_t mode = 0666)
{
    int fd;
    do
        fd = ::open(name.constData(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

QByteArray folderOf(const QByteArray &name)
{
    const qsizetype slash = name.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : name.left(slash);
}

// As the loader tells them apart: a name missing from an existing folder is
// "File not found", one whose folder is missing a path that was not found.
[[noreturn]] void throwOpenError(const QByteArray &name, int err)
{
    struct stat info;
    if (err == ENOENT && !(::stat(folderOf(name).constData(), &info) == 0 && S_ISDIR(info.st_mode)))
        throw EInOutError(IoCode::PathNotFound);
    throw EInOutError::fromErrno(err, FileStep::Open);
}

// Closing can be where a delayed write error shows (a full disk on a network
// file system), so its result counts.
void closeCounted(int fd)
{
    if (::close(fd) != 0 && errno != EINTR)
        throw EInOutError::fromErrno(errno, FileStep::Close);
}

// Hidden, and the same length whatever the target is called, so that a long
// name cannot make it one the file system refuses.
QByteArray newFileName(const QByteArray &folder)
{
    static constexpr char Letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = folder + "/.pelmik-export-";
    for (int i = 0; i < 8; ++i)
        name += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))];
    return name;
}

} // namespace

ReplacingOutput::ReplacingOutput(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // Without blocking, so that a FIFO without a partner cannot hang the
    // window in open(); and without truncating, since a regular file is not
    // written but replaced.
    const int opened = openRetrying(name, O_WRONLY | O_NONBLOCK);
    if (opened < 0) {
        const int err = errno;
        if (err != ENOENT)
            throwOpenError(name, err);
        // A link to a missing file has nothing to keep: the file is made
        // where it leads, as opening the link for writing does.
        struct stat link;
        const bool dangling = ::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode);
        if (dangling || !startNewFile(name, -1))
            openInPlace(name, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK);
        return;
    }
    // Closed on every way out but the one that writes through it.
    struct Opened {
        int fd;
        ~Opened()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } existing{opened};
    struct stat info;
    if (::fstat(existing.fd, &info) != 0)
        throw EInOutError::fromErrno(errno, FileStep::Open);
    if (!S_ISREG(info.st_mode)) {
        m_fd = std::exchange(existing.fd, -1);
        openInPlace({}, 0);
        return;
    }
    // The new file must be made in the folder of the file a link leads to:
    // a rename cannot cross file systems, and it would replace the link.
    if (info.st_nlink == 1) {
        if (char *resolved = ::realpath(name.constData(), nullptr)) {
            const QByteArray target(resolved);
            std::free(resolved);
            struct stat now;
            // Only while the name still leads to the file opened.
            if (::stat(target.constData(), &now) == 0 && now.st_dev == info.st_dev &&
                now.st_ino == info.st_ino && startNewFile(target, existing.fd))
                return;
        }
    }
    int truncated;
    do
        truncated = ::ftruncate(existing.fd, 0);
    while (truncated != 0 && errno == EINTR);
    if (truncated != 0)
        throw EInOutError::fromErrno(errno, FileStep::Open);
    m_fd = std::exchange(existing.fd, -1);
    openInPlace({}, 0);
}

ReplacingOutput::~ReplacingOutput()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
}

// With a name, opens it as the export always did; without, keeps the
// descriptor already open. Either is then made to block as usual.
void ReplacingOutput::openInPlace(const QByteArray &name, int flags)
{
    if (!name.isEmpty()) {
        m_fd = openRetrying(name, flags);
        if (m_fd < 0)
            throwOpenError(name, errno);
    }
    const int status = ::fcntl(m_fd, F_GETFL);
    if (status < 0 || ::fcntl(m_fd, F_SETFL, status & ~O_NONBLOCK) != 0)
        throw EInOutError::fromErrno(errno, FileStep::Open);
}

// Makes the new file beside target, with the permissions and owner of the
// file open as existing, or, when there is none, those any new file gets
// (0666 less the umask, which open() applies). False when this user cannot
// make one that could stand in for the old file.
bool ReplacingOutput::startNewFile(const QByteArray &target, int existing)
{
    const QByteArray folder = folderOf(target);
    for (int attempt = 0; m_fd < 0; ++attempt) {
        const QByteArray name = newFileName(folder);
        m_fd = openRetrying(name, O_WRONLY | O_CREAT | O_EXCL);
        if (m_fd >= 0) {
            m_temporary = name;
        } else if (errno == EACCES || errno == EPERM) {
            return false;
        } else if (errno != EEXIST || attempt == 100) {
            throwOpenError(target, errno);
        }
    }
    if (existing >= 0) {
        struct stat old, made;
        const bool sameOwner = ::fstat(existing, &old) == 0 && ::fstat(m_fd, &made) == 0 &&
                               ((made.st_uid == old.st_uid && made.st_gid == old.st_gid) ||
                                ::fchown(m_fd, old.st_uid, old.st_gid) == 0);
        // After the owner, since a change of owner clears the set-id bits.
        if (!sameOwner || ::fchmod(m_fd, old.st_mode & 07777) != 0) {
            ::close(m_fd);
            m_fd = -1;
            ::unlink(m_temporary.constData());
            m_temporary.clear();
            return false;
        }
    }
    m_target = target;
    return true;
}

void ReplacingOutput::commit()
{
    const int fd = m_fd;
    m_fd = -1;
    if (m_target.isEmpty()) {
        closeCounted(fd);
        return;
    }
    // On the disk before it takes the old file's place, or a crash soon
    // after could leave an empty file under the name.
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        throw EInOutError::fromErrno(err, FileStep::Close);
    }
    closeCounted(fd);
    if (::rename(m_temporary.constData(), m_target.constData()) != 0)
        throw EInOutError::fromErrno(errno, FileStep::Close);
    m_temporary.clear();
    // The rename on the disk too. The export is in place whatever this
    // gives, so a failure here is no failure of the export.
    const int folder = openRetrying(folderOf(m_target), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

} // namespace pelmik
