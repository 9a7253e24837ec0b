// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the program checks before it makes the window: whether the engine's
// helper can run, and which folders are fit to hold its temporary files. The
// test moves into a mount namespace of its own (it must run as root) to have
// a file system mounted noexec.
#include "app/engine_check.h"
#include "app/temporary_folder.h"
#include "runtime/errors.h"

#include <QtTest>
#include <cerrno>
#include <cstring>
#include <sched.h>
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

} // namespace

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
