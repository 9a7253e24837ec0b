// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the program checks before it makes the window: whether the engine's
// helper can run, which folders are fit to hold its temporary files, and
// which folders of its own an earlier run left behind. The test moves into a mount namespace of its
// own (it must run as root) to have a file system mounted noexec.
#include "app/engine_check.h"
#include "app/left_folders.h"
#include "app/temporary_folder.h"
#include "runtime/errors.h"

#include <QProcess>
#include <QScopeGuard>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pelmik;

namespace
{

// A tmpfs mounted noexec, seen by this process alone; empty when it could
// not be made, and then error says why.
struct NoexecFolder {
    QString path;
    QString error;
};

// Must run before the process has a second thread: the kernel refuses to
// unshare the mount namespace to a process with more than one.
NoexecFolder mountNoexecFolder(const QByteArray &folder)
{
    const auto failed = [](const char *what) {
        return NoexecFolder{{},
                            QStringLiteral("%1: %2").arg(QLatin1String(what),
                                                         QString::fromLocal8Bit(strerror(errno)))};
    };
    if (::unshare(CLONE_NEWNS) != 0)
        return failed("unshare (the test needs root)");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return failed("mount private");
    if (::mount("tmpfs", folder.constData(), "tmpfs", MS_NOEXEC | MS_NOSUID | MS_NODEV,
                "mode=0700") != 0)
        return failed("mount tmpfs");
    return NoexecFolder{QFile::decodeName(folder), {}};
}

// The message requireWebEngine gives with the override pointing at the
// helper; empty when it lets the engine start.
QString engineCheck(const QString &helper)
{
    qputenv("QTWEBENGINEPROCESS_PATH", QFile::encodeName(helper));
    try {
        requireWebEngine();
    } catch (const Exception &e) {
        return e.message();
    }
    return {};
}

// Whether another open file holds the lock of the file at lock.
bool lockHeld(const QByteArray &lock)
{
    const int fd = ::open(lock.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// A child of the test, so a process that runs this program, that holds the
// lock of the file at lock, when given one, until it is ended.
class Child
{
public:
    explicit Child(const QByteArray &lock = {})
    {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only what is safe after fork() in a process with threads.
            if (!lock.isEmpty()) {
                const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
                if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
                    ::_exit(1);
            }
            if (::write(ready[1], "r", 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        pollfd answer = {ready[0], POLLIN, 0};
        char byte = 0;
        m_ready = m_pid > 0 && ::poll(&answer, 1, 10000) == 1 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~Child() { end(); }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    bool ready() const { return m_ready; }
    pid_t pid() const { return m_pid; }
    void end()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};

// Who holds the lock of a left folder's lock file.
enum class Lock {
    NoFile,     // no lock file: a folder of an older version
    Free,       // a lock file nobody holds
    Held,       // a live process
    HeldHere,   // lockFolder() in this process
    HeldAcross, // a process in another PID namespace, PID 1 there
    Ended,      // a process that held it and has ended
};

// The process id a left folder's name carries.
enum class NamePid {
    Dead,         // no process has it
    OtherProgram, // a sleep(1) the test starts
    One,          // what the first process of a PID namespace has
    ThisProgram,  // a child of the test, which runs the test's program
    Own,          // the sweeping process's
    Overflowing,  // 2^32 more than the sweeping process's
};

enum class Kind { Folder, OtherUsers, Link };

} // namespace

Q_DECLARE_METATYPE(Lock)
Q_DECLARE_METATYPE(NamePid)
Q_DECLARE_METATYPE(Kind)

class TestStartUpChecks : public QObject
{
    Q_OBJECT
public:
    explicit TestStartUpChecks(NoexecFolder noexec) : m_noexec(std::move(noexec)) {}

private slots:
    void initTestCase();
    void engineHelper_data();
    void engineHelper();
    void safeFolder_data();
    void safeFolder();
    void folderOnTheWay_data();
    void folderOnTheWay();
    void folderForAUser_data();
    void folderForAUser();
    void temporaryFolderForAUser_data();
    void temporaryFolderForAUser();
    void leftFolders_data();
    void leftFolders();

private:
    NoexecFolder m_noexec;
    QTemporaryDir m_work;
};

void TestStartUpChecks::initTestCase()
{
    QVERIFY2(m_noexec.error.isEmpty(), qPrintable(m_noexec.error));
    QVERIFY(m_work.isValid());
    const QString program = QStringLiteral("/bin/true");
    QVERIFY(QFile::copy(program, m_noexec.path + QStringLiteral("/QtWebEngineProcess")));
    QVERIFY(QFile::copy(program, m_work.filePath(QStringLiteral("QtWebEngineProcess"))));
}

void TestStartUpChecks::engineHelper_data()
{
    QTest::addColumn<QString>("helper");
    QTest::addColumn<QString>("message"); // a pattern; empty: the engine may start

    QTest::newRow("runnable") << m_work.filePath(QStringLiteral("QtWebEngineProcess")) << QString();
    QTest::newRow("missing") << QStringLiteral("/nonexistent/QtWebEngineProcess")
                             << QStringLiteral("^The web browser component cannot start: its "
                                               "helper program QtWebEngineProcess was not found "
                                               "\\(looked for /nonexistent/QtWebEngineProcess\\)$");
    // The helper is there: the message must not say it is missing.
    QTest::newRow("on a file system mounted noexec")
        << m_noexec.path + QStringLiteral("/QtWebEngineProcess")
        << QStringLiteral("^The web browser component cannot start: its helper program "
                          "QtWebEngineProcess cannot be run \\(.*/QtWebEngineProcess: its file "
                          "system is mounted noexec and lets no program run\\)$");
    QTest::newRow("not marked executable")
        << QStringLiteral("/etc/passwd")
        << QStringLiteral("^The web browser component cannot start: its helper program "
                          "QtWebEngineProcess cannot be run \\(/etc/passwd: Permission denied\\)$");
}

void TestStartUpChecks::engineHelper()
{
    QFETCH(QString, helper);
    QFETCH(QString, message);
    const QString got = engineCheck(helper);
    if (message.isEmpty())
        QCOMPARE(got, QString());
    else
        QVERIFY2(QRegularExpression(message).match(got).hasMatch(), qPrintable(got));
}

void TestStartUpChecks::safeFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("owner");
    QTest::addColumn<uint>("mode");
    QTest::addColumn<bool>("safe");

    QTest::newRow("root's own") << QStringLiteral("own") << 0u << 0700u << true;
    QTest::newRow("shared, sticky, as /tmp") << QStringLiteral("sticky") << 0u << 01777u << true;
    QTest::newRow("shared, not sticky") << QStringLiteral("open") << 0u << 0777u << false;
    QTest::newRow("writable by its group") << QStringLiteral("group") << 0u << 0770u << false;
    QTest::newRow("another user's") << QStringLiteral("other") << 65534u << 0700u << false;
    QTest::newRow("another user's, sticky")
        << QStringLiteral("other-sticky") << 65534u << 01777u << false;
    QTest::newRow("missing") << QString() << 0u << 0u << false;
    QTest::newRow("a file") << QStringLiteral("QtWebEngineProcess") << 0u << 0u << false;
}

// Run as root, as the tests here are: a folder root keeps files in must be
// one that no other user can swap them in.
void TestStartUpChecks::safeFolder()
{
    QFETCH(QString, name);
    QFETCH(uint, owner);
    QFETCH(uint, mode);
    QFETCH(bool, safe);
    QCOMPARE(geteuid(), 0u);
    const QString folder = m_work.filePath(name.isEmpty() ? QStringLiteral("missing") : name);
    if (mode != 0) {
        QVERIFY(QDir().mkdir(folder));
        const QByteArray path = QFile::encodeName(folder);
        QCOMPARE(::chown(path.constData(), owner, owner), 0);
        QCOMPARE(::chmod(path.constData(), mode), 0);
    }
    QCOMPARE(isSafeFolder(folder), safe);
}

void TestStartUpChecks::folderOnTheWay_data()
{
    // Steps in a fresh folder of root's: "dir NAME OWNER MODE" (octal),
    // "link NAME TARGET". Then the folder named is checked; the answer is
    // the path it resolves to, or empty.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("resolved");

    QTest::newRow("a link to root's own") << QStringList{"dir own 0 700", "link tmp own"} << "tmp"
                                          << "own";
    QTest::newRow("a link to another user's")
        << QStringList{"dir theirs 65534 700", "link tmp theirs"} << "tmp"
        << "";
    QTest::newRow("root's, inside another user's")
        << QStringList{"dir theirs 65534 755", "dir theirs/own 0 700"} << "theirs/own"
        << "";
    QTest::newRow("root's, inside a folder all may write to")
        << QStringList{"dir open 0 777", "dir open/own 0 700"} << "open/own"
        << "";
    QTest::newRow("root's, inside a sticky shared one, as /tmp")
        << QStringList{"dir shared 0 1777", "dir shared/own 0 700"} << "shared/own"
        << "shared/own";
    QTest::newRow("a link through another user's folder")
        << QStringList{"dir theirs 65534 755", "dir theirs/own 0 700", "link tmp theirs/own"}
        << "tmp"
        << "";
}

// Run as root: the whole way to the folder counts, after links are resolved.
void TestStartUpChecks::folderOnTheWay()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, folder);
    QFETCH(QString, resolved);
    QTemporaryDir work;
    const auto at = [&](const QString &name) { return work.filePath(name); };
    for (const QString &step : steps) {
        const QStringList parts = step.split(u' ');
        if (parts[0] == QStringLiteral("link")) {
            QVERIFY(QFile::link(at(parts[2]), at(parts[1])));
            continue;
        }
        const QByteArray path = QFile::encodeName(at(parts[1]));
        QVERIFY(QDir().mkdir(at(parts[1])));
        QCOMPARE(::chown(path.constData(), parts[2].toUInt(), parts[2].toUInt()), 0);
        QCOMPARE(::chmod(path.constData(), parts[3].toUInt(nullptr, 8)), 0);
    }
    QCOMPARE(checkedFolder(at(folder)),
             resolved.isEmpty() ? QString() : QFileInfo(at(resolved)).canonicalFilePath());
}

void TestStartUpChecks::folderForAUser_data()
{
    QTest::addColumn<uint>("owner");
    QTest::addColumn<uint>("mode");
    QTest::addColumn<bool>("safe");

    const uint user = 65534; // the user the check runs as
    QTest::newRow("the user's own") << user << 0700u << true;
    QTest::newRow("root's, sticky, as /tmp") << 0u << 01777u << true;
    QTest::newRow("root's, all may write, not sticky") << 0u << 0777u << false;
    QTest::newRow("the user's, its group may write") << user << 0770u << false;
    QTest::newRow("another user's, all may write, sticky") << 1234u << 01777u << false;
}

// A user other than root refuses a folder someone else could swap too: the
// check runs in a child that has become that user.
void TestStartUpChecks::folderForAUser()
{
    QFETCH(uint, owner);
    QFETCH(uint, mode);
    QFETCH(bool, safe);
    QTemporaryDir work;
    const QByteArray base = QFile::encodeName(work.path());
    QCOMPARE(::chmod(base.constData(), 0755), 0);
    const QByteArray folder = base + "/tmp";
    QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    QCOMPARE(::chown(folder.constData(), owner, owner), 0);
    QCOMPARE(::chmod(folder.constData(), mode), 0);

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        ::_exit(isSafeFolder(QFile::decodeName(folder)) ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), safe ? 0 : 1);
}

void TestStartUpChecks::temporaryFolderForAUser_data()
{
    // How /tmp is for the user: "usable" (root's, sticky, as on every
    // system), "open" (all may write, not sticky).
    QTest::addColumn<QString>("tmp");
    // A folder as "OWNER MODE" (octal; OWNER "user" or a uid), or null for
    // none: TMPDIR, XDG_RUNTIME_DIR, and /run/user/UID.
    QTest::addColumn<QString>("tmpdir");
    QTest::addColumn<QString>("runtime");
    QTest::addColumn<QString>("runUser");
    // The folder chosen: "TMPDIR", "/tmp", "XDG_RUNTIME_DIR", "/run/user", or
    // empty for none.
    QTest::addColumn<QString>("chosen");

    const QString own = QStringLiteral("user 700");
    QTest::newRow("TMPDIR the user's") << "usable" << own << own << QString() << "TMPDIR";
    QTest::newRow("TMPDIR not set") << "usable" << QString() << own << QString() << "/tmp";
    QTest::newRow("no /tmp fit for it: the runtime folder")
        << "open" << QString() << own << own << "XDG_RUNTIME_DIR";
    QTest::newRow("no /tmp, TMPDIR another user's: the runtime folder")
        << "open"
        << "1234 700" << own << QString() << "XDG_RUNTIME_DIR";
    QTest::newRow("no /tmp, XDG_RUNTIME_DIR not set: the user's folder in /run/user")
        << "open" << QString() << QString() << own << "/run/user";
    QTest::newRow("no /tmp, XDG_RUNTIME_DIR others may read: /run/user")
        << "open" << QString() << "user 755" << own << "/run/user";
    QTest::newRow("no /tmp, XDG_RUNTIME_DIR others may read, no /run/user")
        << "open" << QString() << "user 755" << QString() << "";
    QTest::newRow("no /tmp, XDG_RUNTIME_DIR another user's")
        << "open" << QString() << "1234 700" << QString() << "";
    QTest::newRow("no /tmp, XDG_RUNTIME_DIR root's and sticky, as /tmp")
        << "open" << QString() << "0 1777" << QString() << "";
    QTest::newRow("no /tmp, no runtime folder")
        << "open" << QString() << QString() << QString() << "";
}

// A user other than root never falls back on a /tmp that was not checked:
// the user's own private runtime folder comes next, and then none. The
// check runs in a child with a /tmp and a /run of its own that has become
// that user.
void TestStartUpChecks::temporaryFolderForAUser()
{
    QFETCH(QString, tmp);
    QFETCH(QString, tmpdir);
    QFETCH(QString, runtime);
    QFETCH(QString, runUser);
    QFETCH(QString, chosen);
    const uid_t user = 65534;
    const QByteArray tmpMode = tmp == QStringLiteral("usable") ? "mode=1777" : "mode=0777";
    // Each folder as the child makes it, worked out here: the child runs
    // only what is safe after fork() in a process with threads.
    struct Made {
        QByteArray path;
        bool made;
        uid_t owner;
        mode_t mode;
    };
    QList<Made> folders;
    const QList<QPair<QByteArray, QString>> wanted = {
        {"/run/test-tmpdir", tmpdir},
        {"/run/test-runtime", runtime},
        {"/run/user/" + QByteArray::number(user), runUser}};
    for (const auto &[path, how] : wanted) {
        const QStringList parts = how.split(u' ');
        folders.append({path, !how.isNull(),
                        parts[0] == QStringLiteral("user") ? user : parts[0].toUInt(),
                        parts.size() > 1 ? mode_t(parts[1].toUInt(nullptr, 8)) : 0});
    }

    int answer[2];
    QCOMPARE(::pipe2(answer, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(answer[0]);
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", "/tmp", "tmpfs", MS_NOSUID | MS_NODEV, tmpMode.constData()) != 0 ||
            ::mount("tmpfs", "/run", "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755") != 0 ||
            ::mkdir("/run/user", 0755) != 0)
            ::_exit(3);
        for (const Made &folder : folders)
            if (folder.made && (::mkdir(folder.path.constData(), 0700) != 0 ||
                                ::chown(folder.path.constData(), folder.owner, folder.owner) != 0 ||
                                ::chmod(folder.path.constData(), folder.mode) != 0))
                ::_exit(4);
        ::unsetenv("TMPDIR");
        ::unsetenv("XDG_RUNTIME_DIR");
        if (folders[0].made)
            ::setenv("TMPDIR", folders[0].path.constData(), 1);
        if (folders[1].made)
            ::setenv("XDG_RUNTIME_DIR", folders[1].path.constData(), 1);
        if (::setgid(user) != 0 || ::setuid(user) != 0)
            ::_exit(2);
        const QByteArray found = QFile::encodeName(checkedTemporaryFolder());
        ::_exit(::write(answer[1], found.constData(), size_t(found.size())) == found.size() ? 0
                                                                                            : 5);
    }
    ::close(answer[1]);
    QByteArray found;
    char buffer[256];
    for (ssize_t got; (got = ::read(answer[0], buffer, sizeof buffer)) > 0;)
        found.append(buffer, got);
    ::close(answer[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);

    QByteArray expected;
    if (chosen == QStringLiteral("TMPDIR"))
        expected = folders[0].path;
    else if (chosen == QStringLiteral("XDG_RUNTIME_DIR"))
        expected = folders[1].path;
    else if (chosen == QStringLiteral("/run/user"))
        expected = folders[2].path;
    else
        expected = chosen.toUtf8();
    QCOMPARE(found, expected);
}

void TestStartUpChecks::leftFolders_data()
{
    QTest::addColumn<Lock>("lock");
    QTest::addColumn<NamePid>("namePid");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("survives");

    QTest::newRow("locked, the name's PID dead")
        << Lock::Held << NamePid::Dead << Kind::Folder << true;
    QTest::newRow("locked, the name's PID another program's")
        << Lock::Held << NamePid::OtherProgram << Kind::Folder << true;
    QTest::newRow("locked by the program's own lockFolder")
        << Lock::HeldHere << NamePid::Dead << Kind::Folder << true;
    QTest::newRow("locked in another PID namespace, the name's PID 1 there")
        << Lock::HeldAcross << NamePid::One << Kind::Folder << true;
    QTest::newRow("locked, the name's PID over pid_t")
        << Lock::Held << NamePid::Overflowing << Kind::Folder << true;
    QTest::newRow("its holder ended, the name's PID runs this program")
        << Lock::Ended << NamePid::ThisProgram << Kind::Folder << false;
    QTest::newRow("lock file nobody holds, the name's PID dead")
        << Lock::Free << NamePid::Dead << Kind::Folder << false;
    // An older version's folder, judged by the name alone.
    QTest::newRow("no lock file, the name's PID runs this program")
        << Lock::NoFile << NamePid::ThisProgram << Kind::Folder << true;
    QTest::newRow("no lock file, the name's PID dead")
        << Lock::NoFile << NamePid::Dead << Kind::Folder << false;
    QTest::newRow("no lock file, the name's PID another program's")
        << Lock::NoFile << NamePid::OtherProgram << Kind::Folder << false;
    QTest::newRow("no lock file, the name's PID over pid_t, cut down the sweeper's")
        << Lock::NoFile << NamePid::Overflowing << Kind::Folder << false;
    QTest::newRow("the sweeper's own PID") << Lock::Free << NamePid::Own << Kind::Folder << true;
    QTest::newRow("another user's") << Lock::Free << NamePid::Dead << Kind::OtherUsers << true;
    QTest::newRow("a link to a folder") << Lock::Free << NamePid::Dead << Kind::Link << true;
}

// The sweep at start-up removes the program's folders that a kill left, and
// only those.
void TestStartUpChecks::leftFolders()
{
    QFETCH(Lock, lock);
    QFETCH(NamePid, namePid);
    QFETCH(Kind, kind);
    QFETCH(bool, survives);

    Child runsThisProgram;
    if (namePid == NamePid::ThisProgram)
        QVERIFY(runsThisProgram.ready());
    QProcess otherProgram;
    const auto endOtherProgram = qScopeGuard([&] {
        if (otherProgram.processId() > 0)
            ::kill(pid_t(otherProgram.processId()), SIGKILL);
        otherProgram.waitForFinished(10000);
    });
    if (namePid == NamePid::OtherProgram) {
        otherProgram.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY2(otherProgram.waitForStarted(10000), qPrintable(otherProgram.errorString()));
    }
    qint64 pid = 4194304 + 1; // above the kernel's highest process id
    if (namePid == NamePid::OtherProgram)
        pid = otherProgram.processId();
    else if (namePid == NamePid::One)
        pid = 1;
    else if (namePid == NamePid::ThisProgram)
        pid = runsThisProgram.pid();
    else if (namePid == NamePid::Own)
        pid = ::getpid();
    else if (namePid == NamePid::Overflowing)
        pid = (qint64(1) << 32) + ::getpid();

    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString name = QStringLiteral("pelmik-settings-%1-abcDEF").arg(pid);
    const QString folder =
        kind == Kind::Link ? base.filePath(QStringLiteral("elsewhere")) : base.filePath(name);
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/runtime")));
    if (kind == Kind::Link)
        QVERIFY(QFile::link(folder, base.filePath(name)));
    if (kind == Kind::OtherUsers)
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    const QByteArray lockFile = QFile::encodeName(folder + QStringLiteral("/.lock"));
    if (lock == Lock::Free)
        QVERIFY(QFile(QFile::decodeName(lockFile)).open(QIODevice::WriteOnly));
    if (lock == Lock::HeldHere)
        lockFolder(folder);

    Child holder(lock == Lock::Held || lock == Lock::Ended ? lockFile : QByteArray());
    QVERIFY(holder.ready());
    if (lock == Lock::Ended)
        holder.end();

    QProcess across;
    const auto endAcross = qScopeGuard([&] {
        if (across.processId() > 0)
            ::kill(pid_t(across.processId()), SIGKILL);
        across.waitForFinished(10000);
    });
    if (lock == Lock::HeldAcross) {
        // Killed with unshare, its namespace's first process takes the rest.
        across.start(QStringLiteral("unshare"),
                     {"--pid", "--fork", "--kill-child", "--mount-proc", "flock",
                      QFile::decodeName(lockFile), "sleep", "60"});
        QVERIFY2(across.waitForStarted(10000), qPrintable(across.errorString()));
        if (!QTest::qWaitFor([&] { return lockHeld(lockFile); }, 10000))
            QSKIP(qPrintable("no lock taken in another PID namespace: " +
                             QString::fromLocal8Bit(across.readAllStandardError())));
    }
    QCOMPARE(lockHeld(lockFile),
             lock == Lock::Held || lock == Lock::HeldHere || lock == Lock::HeldAcross);

    removeLeftFolders({base.path()});

    QCOMPARE(QFileInfo::exists(base.filePath(name)), survives);
    // What survives is whole; what goes, goes whole.
    QCOMPARE(QFileInfo::exists(folder + QStringLiteral("/runtime")),
             survives || kind != Kind::Folder);
}

int main(int argc, char **argv)
{
    char folder[] = "/tmp/pelmik-noexec-XXXXXX";
    if (!::mkdtemp(folder))
        return 2;
    const NoexecFolder noexec = mountNoexecFolder(folder);
    int result;
    {
        QCoreApplication app(argc, argv);
        TestStartUpChecks test(noexec);
        result = QTest::qExec(&test, argc, argv);
    }
    // The tmpfs was mounted in this process's namespace only and goes with
    // it; the folder beneath it is ours to remove.
    ::umount(folder);
    ::rmdir(folder);
    return result;
}

#include "tst_start_up_checks.moc"
