// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program as the user starts it: the real binary on the X display,
// driven from outside with the keyboard and the mouse.
#include "support/program_window.h"
#include "support/scripted_server.h"
#include "support/signal_dispositions.h"
#include "support/x_display.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pelmik;

namespace
{

const QString mainWindow = mainWindowTitle();

// The processor time, in clock ticks, that the process and every process
// below it have used, those that ended and were reaped included; -1 when the
// process is gone.
qint64 processorTime(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // After the name: state, then utime, stime, cutime, cstime as the 12th
    // to 15th fields.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 15)
        return -1;
    qint64 ticks = 0;
    for (int i = 11; i <= 14; ++i)
        ticks += fields[i].toLongLong();
    for (const QByteArray &child : childProcesses(pid))
        ticks += std::max<qint64>(0, processorTime(child.toLongLong()));
    return ticks;
}

// The binary with the display's environment plus the given variables (a null
// value takes the variable out). The test's own settings for its in-process
// windows are not the program's. inChild runs in the new process just before
// the program does: what it sets up there (signal dispositions, mounts) the
// program inherits.
class Program
{
public:
    explicit Program(const QMap<QString, QString> &variables, const QStringList &arguments = {},
                     const std::function<void()> &inChild = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
        for (auto it = variables.begin(); it != variables.end(); ++it) {
            if (it.value().isNull())
                env.remove(it.key());
            else
                env.insert(it.key(), it.value());
        }
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        if (inChild)
            process.setChildProcessModifier(inChild);
        process.start(qEnvironmentVariable("PELMIK_BINARY"), arguments);
    }
    ~Program()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // Asks the main window to close, once, as a window manager's close button
    // does, and returns the exit code, or -1 when the program did not end
    // normally in time. One request is enough since the helper waits for the
    // server to take it: a program that lets one go by fails here.
    int closeAndWait(int timeoutMs)
    {
        if (!XDisplay::requestClose(mainWindowNow()))
            return -1;
        return waitForExit(timeoutMs);
    }

    // The exit code, or -1 when the program did not end normally in time.
    int waitForExit(int timeoutMs)
    {
        if ((process.state() != QProcess::NotRunning && !process.waitForFinished(timeoutMs)) ||
            process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }

    // The signal that ended the program, or -1 when it did not end by one in
    // time (a program that exits, even with 128 + the signal's number, has
    // not been ended by the signal as its parent sees it).
    int waitForEndingSignal(int timeoutMs)
    {
        if ((process.state() != QProcess::NotRunning && !process.waitForFinished(timeoutMs)) ||
            process.exitStatus() != QProcess::CrashExit)
            return -1;
        return process.exitCode();
    }

    pid_t pid() const { return pid_t(process.processId()); }

    // Waits until done() holds, the program ends, or it stops working: it
    // and its helpers use no processor time for a while. How long the
    // program takes to get there, on a slow or a busy machine, is no
    // failure; a program stuck on what never comes is one.
    bool whileWorking(const std::function<bool()> &done)
    {
        const int stuckMs = 20000;
        // The last resort, should the program spin for ever.
        const QDeadlineTimer ceiling(300000);
        qint64 used = -1;
        QDeadlineTimer stuck(stuckMs);
        while (!done()) {
            if (process.state() == QProcess::NotRunning || ceiling.hasExpired())
                return false;
            const qint64 now = processorTime(pid());
            if (now != used) {
                used = now;
                stuck.setRemainingTime(stuckMs);
            } else if (stuck.hasExpired()) {
                return false;
            }
            process.waitForFinished(100);
        }
        return true;
    }

    // The program's window with a title that matches, once it comes; 0 when
    // the program ended or stopped working first.
    quint32 waitForWindow(const QString &titlePattern)
    {
        quint32 window = 0;
        whileWorking([&] {
            const QList<quint32> found = XDisplay::windows(titlePattern);
            window = found.isEmpty() ? 0 : found.first();
            return window != 0;
        });
        return window;
    }

    QProcess process;
};

// Sets how the program starts out treating the signal, as a shell or nohup
// does for the programs it starts; run in the child.
std::function<void()> startWith(int signal, void (*disposition)(int))
{
    return [signal, disposition] { ::signal(signal, disposition); };
}

// Every file below the folder; empty folders do not count.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(folder.size() + 1);
    return files;
}

// Every file and folder below the folder, sorted.
QStringList entriesBelow(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    found.sort();
    return found;
}

// Every file and folder below the Qt folders a root run could write to: the
// engine's helpers once made an empty folder beside themselves.
QStringList entriesOfQtInstall()
{
    QStringList entries;
    for (const auto path : {QLibraryInfo::LibraryExecutablesPath, QLibraryInfo::DataPath,
                            QLibraryInfo::TranslationsPath, QLibraryInfo::PluginsPath})
        entries << entriesBelow(QLibraryInfo::path(path));
    entries.sort();
    return entries;
}

// A home and the XDG folders of a user who has never run anything, and a
// temporary folder of its own, where the program's must be gone at exit.
struct EmptyHome {
    QTemporaryDir dir;
    QMap<QString, QString> variables;

    EmptyHome()
    {
        const QStringList names = {QStringLiteral("home"),  QStringLiteral("config"),
                                   QStringLiteral("cache"), QStringLiteral("data"),
                                   QStringLiteral("state"), QStringLiteral("runtime"),
                                   QStringLiteral("tmp")};
        for (const QString &name : names)
            QDir(dir.path()).mkpath(name);
        QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        variables = {{QStringLiteral("HOME"), dir.filePath(QStringLiteral("home"))},
                     {QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config"))},
                     {QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache"))},
                     {QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data"))},
                     {QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state"))},
                     {QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime"))},
                     {QStringLiteral("TMPDIR"), dir.filePath(QStringLiteral("tmp"))}};
    }
};

// The processes whose parent is this test, by id, with their names; one
// that has ended and waits to be reaped runs no more and is left out.
QMap<pid_t, QByteArray> runningChildren()
{
    QMap<pid_t, QByteArray> running;
    for (const QByteArray &child : childProcesses(::getpid())) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(child)));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        if (open < 0 || close < open || line.mid(close + 2, 1) == "Z")
            continue;
        running.insert(pid_t(child.toInt()), line.mid(open + 1, close - open - 1));
    }
    return running;
}

// Ends the test's children given and reaps them, and any other child of the
// test that has ended: with the test as their reaper, the processes a
// program left come to it.
void endAndReap(const QList<pid_t> &children)
{
    for (const pid_t pid : children) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    for (const QByteArray &child : childProcesses(::getpid())) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(child)));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray line = stat.readAll();
            if (line.mid(line.lastIndexOf(')') + 2, 1) == "Z")
                ::waitpid(pid_t(child.toInt()), nullptr, WNOHANG);
        }
    }
}

// A link file of one entry in the folder; empty when it cannot be written.
QString oneEntryLinkFile(const QTemporaryDir &folder)
{
    const QString links = folder.filePath(QStringLiteral("links.txt"));
    QFile file(links);
    if (!file.open(QIODevice::WriteOnly) || file.write("site.example\n") != 13)
        return {};
    return links;
}

// "Выгрузить битые URL": the marked entries go to the file named.
bool exportBadThroughDialog(const QString &file)
{
    return nameThroughDialog({32 + 96, 536 + 12}, file);
}

// The pixels of a part of the main window; empty when they cannot be had.
QByteArray windowPicture(const QRect &part)
{
    QProcess import;
    import.start(QStringLiteral("import"),
                 {QStringLiteral("-window"), QString::number(mainWindowNow()),
                  QStringLiteral("-crop"),
                  QStringLiteral("%1x%2+%3+%4")
                      .arg(part.width())
                      .arg(part.height())
                      .arg(part.x())
                      .arg(part.y()),
                  QStringLiteral("rgb:-")});
    if (!import.waitForFinished(10000) || import.exitCode() != 0)
        return {};
    return import.readAllStandardOutput();
}

// The pixels of the list's first line, where its check box is.
QByteArray firstLinePicture()
{
    return windowPicture({8, 8, 40, 13});
}

// Loads the link file and ticks its first entry with a click on the check
// box, as often as it takes the click to arrive: the line's pixels change
// once the entry is shown, and again once it is ticked.
bool loadAndMarkFirstEntry(const QString &links)
{
    const QByteArray empty = firstLinePicture();
    if (empty.isEmpty() || !loadThroughDialog(links))
        return false;
    QByteArray shown;
    const auto settled = [&] {
        const QByteArray now = firstLinePicture();
        QTest::qWait(300);
        return now != empty && (shown = firstLinePicture()) == now;
    };
    return QTest::qWaitFor(settled, 10000) &&
           untilDone(
               [] {
                   return XDisplay::click(mainWindowNow(), {8 + 9, 8 + 6});
               },
               [&] {
                   const QByteArray now = firstLinePicture();
                   return !now.isEmpty() && now != shown;
               },
               30000);
}

// The close question: a box captioned with the application title (the
// executable's name).
const QString questionTitle = QStringLiteral("^pelmik$");

QByteArray page()
{
    const QByteArray body = "<html><body><p>hghltd</p></body></html>";
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Mounts seen by the program alone: set up in the child, in a mount
// namespace of its own, in the order given. The tests run as root.
class PrivateMounts
{
public:
    void bind(const QString &source, const QString &target)
    {
        m_steps.push_back({QFile::encodeName(source), QFile::encodeName(target), MS_BIND | MS_REC});
    }
    // The mount at the folder lets no program run from it any more.
    void forbidPrograms(const QString &folder)
    {
        m_steps.push_back({{},
                           QFile::encodeName(folder),
                           MS_REMOUNT | MS_BIND | MS_NOEXEC | MS_NOSUID | MS_NODEV});
    }

    // Nothing can be written at the folder any more, not even by root.
    void forbidWriting(const QString &folder)
    {
        m_steps.push_back({{}, QFile::encodeName(folder), MS_REMOUNT | MS_BIND | MS_RDONLY});
    }

    // For Program's inChild. A step that fails ends the child with code 111
    // and says which on the error output.
    std::function<void()> inChild(const std::function<void()> &before = {}) const
    {
        return [steps = m_steps, before] {
            if (before)
                before();
            const auto fail = [](const char *what) {
                const char end[] = ": mount failed\n";
                if (::write(2, what, strlen(what)) < 0 || ::write(2, end, sizeof end - 1) < 0) {
                }
                ::_exit(111);
            };
            if (::unshare(CLONE_NEWNS) != 0)
                fail("unshare (the test needs root)");
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                fail("/");
            for (const Step &step : steps)
                if (::mount(step.source.isEmpty() ? nullptr : step.source.constData(),
                            step.target.constData(), nullptr, step.flags, nullptr) != 0)
                    fail(step.target.constData());
        };
    }

private:
    struct Step {
        QByteArray source;
        QByteArray target;
        unsigned long flags;
    };
    std::vector<Step> m_steps;
};

// A folder of the test that the program sees as /tmp, so that the test can
// see afterwards what the program left there. What the display needs from the
// real /tmp (the X server's socket, xvfb-run's authority file), the program's
// own folder (a build in a clone under /tmp) and the given folders of the
// test that lie there stay where they were.
class StandInTmp
{
public:
    explicit StandInTmp(const QStringList &keep)
    {
        folder = m_dir.filePath(QStringLiteral("tmp"));
        QDir().mkpath(folder);
        ::chmod(QFile::encodeName(folder).constData(), 01777);
        QStringList kept = keep;
        kept << QStringLiteral("/tmp/.X11-unix") << qEnvironmentVariable("XAUTHORITY")
             << QFileInfo(qEnvironmentVariable("PELMIK_BINARY")).absolutePath();
        for (const QString &path : kept) {
            if (!path.startsWith(QStringLiteral("/tmp/")) || !QFileInfo::exists(path))
                continue;
            const QString stub = folder + path.mid(4);
            if (QFileInfo(path).isDir()) {
                QDir().mkpath(stub);
            } else {
                QDir().mkpath(QFileInfo(stub).path());
                QFile(stub).open(QIODevice::WriteOnly);
            }
            mounts.bind(path, stub);
        }
        mounts.bind(folder, QStringLiteral("/tmp"));
    }

    // Every file and folder in the stand-in, as the test sees it.
    QStringList entries() const { return entriesBelow(folder); }

    PrivateMounts mounts;
    QString folder;

private:
    QTemporaryDir m_dir;
};

// The entries of a folder itself, not below it, whose names match.
QStringList entriesOf(const QString &folder, const QString &pattern = QStringLiteral("*"))
{
    return QDir(folder).entryList({pattern}, QDir::AllEntries | QDir::Hidden | QDir::System |
                                                 QDir::NoDotAndDotDot);
}

// A server for the search service's name that takes connections and never
// answers: the run's fetch then holds the window until its deadline. It
// listens on port 80 of a loopback address of its own; the program finds it
// through a hosts file laid over the system's, so no request, not even a
// name lookup, leaves the machine.
class SilentSearchHost
{
public:
    SilentSearchHost()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        for (int attempt = 0; attempt < 20 && address.isEmpty(); ++attempt) {
            sockaddr_in at{};
            at.sin_family = AF_INET;
            at.sin_port = htons(80);
            at.sin_addr.s_addr =
                htonl((127u << 24) | (QRandomGenerator::global()->bounded(1u, 0xFFFFu) << 8) | 1u);
            if (::bind(m_listener, reinterpret_cast<sockaddr *>(&at), sizeof at) == 0 &&
                ::listen(m_listener, 8) == 0) {
                char text[INET_ADDRSTRLEN];
                address =
                    QString::fromLatin1(::inet_ntop(AF_INET, &at.sin_addr, text, sizeof text));
            }
        }
        QFile hosts(m_dir.filePath(QStringLiteral("hosts")));
        QFile nsswitch(m_dir.filePath(QStringLiteral("nsswitch.conf")));
        if (hosts.open(QIODevice::WriteOnly) && nsswitch.open(QIODevice::WriteOnly)) {
            hosts.write("127.0.0.1 localhost\n" + address.toLatin1() + " yandex.ru\n");
            nsswitch.write("hosts: files\n");
        }
        mounts.bind(hosts.fileName(), QStringLiteral("/etc/hosts"));
        mounts.bind(nsswitch.fileName(), QStringLiteral("/etc/nsswitch.conf"));
    }
    ~SilentSearchHost()
    {
        for (const int c : m_connections)
            ::close(c);
        ::close(m_listener);
    }

    // Answers the queries that came with the head and the start of a page
    // that never ends, whose image is never answered either: the view shows
    // the page and keeps loading it. True once the image has been asked for,
    // which only the page's document does.
    bool showsEndlessPage()
    {
        asked();
        for (const int c : std::as_const(m_connections)) {
            char buffer[8192];
            const ssize_t n = ::recv(c, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0)
                continue;
            const QByteArray request(buffer, n);
            if (request.startsWith("GET /yandsearch")) {
                ++queries;
                const QByteArray start = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                                         "Content-Length: 1000000\r\n\r\n"
                                         "<html><body><p>site.example</p><img src=\"/held\">" +
                                         QByteArray(4096, ' ');
                if (::send(c, start.constData(), size_t(start.size()), MSG_NOSIGNAL) < 0)
                    return false;
            }
            m_imageAsked = m_imageAsked || request.startsWith("GET /held");
        }
        return m_imageAsked;
    }

    // Closes the connections that came: a fetch waiting on one fails.
    void hangUp()
    {
        asked();
        for (const int c : m_connections)
            ::close(c);
        m_connections.clear();
    }

    // Takes the connections that came; true once there is one.
    bool asked()
    {
        for (int c; (c = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
            m_connections << c;
        return !m_connections.isEmpty();
    }

    QString address; // empty when no port could be had
    PrivateMounts mounts;
    int queries = 0; // answered by showsEndlessPage()

private:
    QTemporaryDir m_dir;
    int m_listener = -1;
    QList<int> m_connections;
    bool m_imageAsked = false;
};

// "Старт автомата", again if the click was lost, until the run's first
// request has come to the search host: the first tick comes after the
// 5-second delay.
bool startRunUntilAsked(SilentSearchHost &search)
{
    return untilDone(
        [] {
            return XDisplay::click(mainWindowNow(), {312 + 76, 474 + 12});
        },
        [&] { return QTest::qWaitFor([&] { return search.asked(); }, 8000); }, 60000);
}

// The engine's renderers: they draw and run the pages, and the view's load
// ends only when they say so. The zygote that starts them (the one not meant
// for the unsandboxed helpers) forks each from itself, command line and all.
QList<pid_t> renderersOf(qint64 program)
{
    QList<pid_t> found;
    for (const QByteArray &helper : childProcesses(program)) {
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(QString::fromLatin1(helper)));
        if (!commandLine.open(QIODevice::ReadOnly))
            continue;
        const QByteArray arguments = commandLine.readAll();
        if (!arguments.contains(QByteArray("--type=zygote")) ||
            arguments.contains(QByteArray("--no-zygote-sandbox")))
            continue;
        for (const QByteArray &child : childProcesses(helper.toLongLong())) {
            found << pid_t(child.toLongLong());
            for (const QByteArray &grandchild : childProcesses(child.toLongLong()))
                found << pid_t(grandchild.toLongLong());
        }
    }
    return found;
}

} // namespace

class TestProgram : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void engineThatCannotStart_data();
    void engineThatCannotStart();
    void noTemporaryFolder();
    void runLeavesNothingInHome();
    void endedBySignal_data();
    void endedBySignal();
    void secondSignalDuringBlockedFetch();
    void signalAsTheFirstFolderIsMade();
    void temporaryFolders_data();
    void temporaryFolders();
    void linkHandsNoSandboxSwitchOn();
    void closeQuestion_data();
    void closeQuestion();
    void sessionEndSendsTwoSignals();
    void leftFoldersGoAtNextStart();
    void endsWhileTheViewStops_data();
    void endsWhileTheViewStops();
};

void TestProgram::initTestCase()
{
    QVERIFY2(QFileInfo(qEnvironmentVariable("PELMIK_BINARY")).isExecutable(),
             "PELMIK_BINARY names no program");
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "needs an X display");
}

void TestProgram::engineThatCannotStart_data()
{
    QTest::addColumn<QString>("helper");
    QTest::newRow("missing") << QStringLiteral("/nonexistent/QtWebEngineProcess");
    QTest::newRow("a folder") << QDir::tempPath();
}

void TestProgram::engineThatCannotStart()
{
    QFETCH(QString, helper);
    EmptyHome home;
    auto variables = home.variables;
    variables.insert(QStringLiteral("QTWEBENGINEPROCESS_PATH"), helper);
    Program program(variables);

    const quint32 box = program.waitForWindow(QStringLiteral("^Application Error$"));
    QVERIFY2(box, "no Application Error box");
    // The box comes before the window, which is never made.
    QVERIFY(XDisplay::windows(mainWindow).isEmpty());
    QVERIFY(XDisplay::focus(box));
    QVERIFY(XDisplay::key(QStringLiteral("Return")));
    program.whileWorking([&] { return program.process.state() == QProcess::NotRunning; });
    QCOMPARE(program.waitForExit(0), 1);
}

// With no folder for temporary files that others cannot swap (no TMPDIR, a
// /tmp it cannot write to, no runtime folder and, for root, no /run either),
// the program does not start on an unchecked one: its box says why, and
// nothing is made.
void TestProgram::noTemporaryFolder()
{
    EmptyHome home;
    auto variables = home.variables;
    variables.insert(QStringLiteral("TMPDIR"), QString());
    variables.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString());
    StandInTmp stand({home.dir.path()});
    stand.mounts.forbidWriting(QStringLiteral("/tmp"));
    stand.mounts.bind(QStringLiteral("/run"), QStringLiteral("/run"));
    stand.mounts.forbidWriting(QStringLiteral("/run"));
    const QStringList tmpBefore = stand.entries();
    Program program(variables, {}, stand.mounts.inChild());

    const quint32 box = program.waitForWindow(QStringLiteral("^Application Error$"));
    QVERIFY2(box, "no Application Error box");
    QVERIFY(XDisplay::windows(mainWindow).isEmpty());
    QVERIFY(XDisplay::focus(box));
    QVERIFY(XDisplay::key(QStringLiteral("Return")));
    program.whileWorking([&] { return program.process.state() == QProcess::NotRunning; });
    QCOMPARE(program.waitForExit(0), 1);
    QCOMPARE(stand.entries(), tmpBefore);
    const QStringList left = filesBelow(home.dir.path());
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));
}

void TestProgram::runLeavesNothingInHome()
{
    // Without a session bus, libdbus would have dbus-launch start one for the
    // first program that asks, Qt's accessibility bridge say; the daemon
    // stays on the display and writes its address into the home.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("dbus-launch")).isEmpty(),
             "needs dbus-launch (Debian's dbus-x11), or no bus could be left behind");
    // Whatever the program starts and leaves comes to the test as its parent.
    QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const auto noLongerReaper = qScopeGuard([] { ::prctl(PR_SET_CHILD_SUBREAPER, 0); });
    const QMap<pid_t, QByteArray> childrenBefore = runningChildren();

    // The search service's answers come from here: the engine is pointed at
    // it as its proxy, so nothing leaves the machine.
    ScriptedServer server([](const ScriptedServer::Request &) { return Script().send(page()); });
    QTemporaryDir work;
    const QString links = oneEntryLinkFile(work);
    QVERIFY(!links.isEmpty());

    // Run as root, as the tests here are, the program must not write under
    // the Qt install either.
    const QStringList qtBefore = entriesOfQtInstall();
    EmptyHome home;
    auto variables = home.variables;
    variables.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString());
    variables.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                     QStringLiteral("--proxy-server=127.0.0.1:%1").arg(server.port()));
    Program program(variables);
    QVERIFY2(program.waitForWindow(mainWindow), "the window did not come");

    QVERIFY(loadThroughDialog(links));

    // "Начать" shows the first entry's query in the view.
    const auto asked = [&] {
        for (const ScriptedServer::Request &r : server.requests())
            if (r.head.contains("/yandsearch") && r.head.contains("site.example"))
                return true;
        return false;
    };
    QVERIFY(untilDone(
        [&] {
            return XDisplay::click(mainWindowNow(), {272 + 37, 8 + 12});
        },
        asked, 60000));

    QCOMPARE(program.closeAndWait(60000), 0);
    // The engine's helpers end as their program does, a moment later; a bus
    // daemon never would.
    QMap<pid_t, QByteArray> left;
    const bool allEnded = QTest::qWaitFor(
        [&] {
            left = runningChildren();
            for (const pid_t pid : childrenBefore.keys())
                left.remove(pid);
            return left.isEmpty();
        },
        30000);
    endAndReap(left.keys());
    QVERIFY2(allEnded, ("still running: " + QByteArrayList(left.values()).join(' ')).constData());
    const QStringList leftInHome = filesBelow(home.dir.path());
    QVERIFY2(leftInHome.isEmpty(), qPrintable(leftInHome.join(QStringLiteral(", "))));
    QCOMPARE(entriesOfQtInstall(), qtBefore);
}

void TestProgram::endedBySignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("ignoredAtStart");
    QTest::newRow("SIGTERM (the session ends)") << SIGTERM << false;
    QTest::newRow("SIGHUP") << SIGHUP << false;
    QTest::newRow("SIGINT (Ctrl+C)") << SIGINT << false;
    QTest::newRow("SIGHUP ignored (nohup)") << SIGHUP << true;
    QTest::newRow("SIGINT ignored (a shell's background job)") << SIGINT << true;
}

// Ended by a signal, the program goes as when its window is closed, and its
// temporary folder goes with it; then it ends by that signal, so that its
// parent sees how it ended. A signal it was started with ignored leaves it
// running.
void TestProgram::endedBySignal()
{
    QFETCH(int, signal);
    QFETCH(bool, ignoredAtStart);
    EmptyHome home;
    Program program(home.variables, {}, startWith(signal, ignoredAtStart ? SIG_IGN : SIG_DFL));
    QVERIFY2(program.waitForWindow(mainWindow), "the window did not come");
    QCOMPARE(::kill(program.pid(), signal), 0);
    int ending = signal;
    if (ignoredAtStart) {
        // It would be gone in a moment: the event loop is idle.
        QVERIFY2(!program.process.waitForFinished(3000), "ended by an ignored signal");
        ending = SIGTERM;
        QCOMPARE(::kill(program.pid(), ending), 0);
    }
    QCOMPARE(program.waitForEndingSignal(60000), ending);
    const QStringList left = filesBelow(home.dir.path());
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));
}

// The first Ctrl+C waits for the event loop, which a fetch holds for up to a
// minute; the second ends the program at once.
void TestProgram::secondSignalDuringBlockedFetch()
{
    SilentSearchHost search;
    QVERIFY2(!search.address.isEmpty(), "no loopback address to listen on");
    QTemporaryDir work;
    const QString links = oneEntryLinkFile(work);
    QVERIFY(!links.isEmpty());

    EmptyHome home;
    Program program(home.variables, {}, search.mounts.inChild(startWith(SIGINT, SIG_DFL)));
    QVERIFY2(program.waitForWindow(mainWindow), "the window did not come");
    QVERIFY(loadThroughDialog(links));
    QVERIFY(startRunUntilAsked(search));

    QCOMPARE(::kill(program.pid(), SIGINT), 0);
    // Two signals sent together would be delivered as one.
    QVERIFY2(QTest::qWaitFor([&] { return !catches(program.pid(), SIGINT); }, 10000),
             "the first signal was not taken");
    QCOMPARE(::kill(program.pid(), SIGINT), 0);
    // Well within the fetch's deadline of 60 s.
    QCOMPARE(program.waitForEndingSignal(15000), SIGINT);
}

// The handlers are in place before the program makes anything on disk: a
// signal that comes as soon as its first folder is there still ends it
// cleanly, and the folder goes.
void TestProgram::signalAsTheFirstFolderIsMade()
{
    EmptyHome home;
    const QString tmp = home.variables.value(QStringLiteral("TMPDIR"));
    Program program(home.variables);
    QDeadlineTimer deadline(30000);
    while (entriesOf(tmp).isEmpty() && !deadline.hasExpired())
        ::usleep(500);
    QVERIFY2(!entriesOf(tmp).isEmpty(), "no folder made");
    QCOMPARE(::kill(program.pid(), SIGTERM), 0);
    QCOMPARE(program.waitForEndingSignal(60000), SIGTERM);
    QCOMPARE(entriesOf(tmp), QStringList());
    const QStringList left = filesBelow(home.dir.path());
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));
}

void TestProgram::temporaryFolders_data()
{
    QTest::addColumn<QString>("tmp");    // how /tmp is: "usable", "noexec", "read-only"
    QTest::addColumn<QString>("tmpdir"); // null: not set; else a folder the test makes
    QTest::addColumn<bool>("runtimeFolder");
    // The TMPDIR the engine's helpers get: "TMPDIR" for the folder TMPDIR
    // names, resolved; else a pattern.
    QTest::addColumn<QString>("used");

    const QString tmp = QStringLiteral("^/tmp$");
    const QString privateRun = QStringLiteral("^/run/pelmik-tmp-[0-9]+-[A-Za-z0-9]{6}$");
    QTest::newRow("root, /tmp mounted noexec") << "noexec" << QString() << true << tmp;
    QTest::newRow("root, /tmp mounted noexec, XDG_RUNTIME_DIR not set")
        << "noexec" << QString() << false << tmp;
    QTest::newRow("TMPDIR names a missing folder, XDG_RUNTIME_DIR not set")
        << "usable"
        << "missing" << false << tmp;
    QTest::newRow("TMPDIR is another user's folder") << "usable"
                                                     << "another user's" << true << tmp;
    QTest::newRow("TMPDIR is a link to root's folder") << "usable"
                                                       << "link to root's" << true << "TMPDIR";
    QTest::newRow("TMPDIR is a link to another user's folder")
        << "usable"
        << "link to another user's" << true << tmp;
    QTest::newRow("TMPDIR is root's, inside another user's folder")
        << "usable"
        << "root's inside another user's" << true << tmp;
    QTest::newRow("XDG_RUNTIME_DIR not set") << "usable" << QString() << false << tmp;
    QTest::newRow("root, no /tmp it can write to")
        << "read-only" << QString() << true << privateRun;
    QTest::newRow("root, no /tmp it can write to, TMPDIR another user's")
        << "read-only"
        << "another user's" << false << privateRun;
}

// The value of TMPDIR in the helper's environment, "" when it has none. The
// engine's processes write their title over where the kernel placed the
// environment, once they have copied it to their own memory (always, unless
// something changed the environment first: a session bus address that the
// engine finds missing, say). The copy is then read in the process's memory.
QString temporaryFolderOfHelper(const QByteArray &helper)
{
    const QString proc = QStringLiteral("/proc/%1/").arg(QString::fromLatin1(helper));
    QFile environment(proc + QStringLiteral("environ"));
    if (!environment.open(QIODevice::ReadOnly))
        return {};
    const QByteArray placed = environment.readAll();
    if (placed.count('\0') != placed.size()) {
        for (const QByteArray &variable : placed.split('\0'))
            if (variable.startsWith("TMPDIR="))
                return QFile::decodeName(variable.mid(7));
        return QStringLiteral("");
    }
    QFile maps(proc + QStringLiteral("maps"));
    QFile memory(proc + QStringLiteral("mem"));
    if (!maps.open(QIODevice::ReadOnly) || !memory.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Writable memory of the process's own: its heap and anonymous maps.
        if (fields.size() < 5 || fields[1] != "rw-p" ||
            (fields.size() > 5 && fields[5] != "[heap]"))
            continue;
        const QList<QByteArray> range = fields[0].split('-');
        const qint64 from = range[0].toLongLong(nullptr, 16);
        const qint64 to = range[1].toLongLong(nullptr, 16);
        if (to - from > (qint64(64) << 20) || !memory.seek(from))
            continue;
        const QByteArray bytes = memory.read(to - from);
        const qsizetype at = bytes.indexOf(QByteArrayLiteral("\0TMPDIR=/"));
        if (at >= 0) {
            const qsizetype value = at + 8;
            return QFile::decodeName(bytes.mid(value, bytes.indexOf('\0', value) - value));
        }
    }
    return QStringLiteral("");
}

// The TMPDIR that the program handed its engine's helpers; null when there
// is no helper yet.
QString helpersTemporaryFolder(pid_t program)
{
    const QList<QByteArray> children = childProcesses(program);
    return children.isEmpty() ? QString() : temporaryFolderOfHelper(children.first());
}

// Run as root, as the tests here are, wherever the temporary folder is or is
// not, the program starts its engine's helper, and leaves nothing behind: not
// in /tmp, not in "/", not under the Qt install, not in /run, not in a folder
// that someone but root could swap.
void TestProgram::temporaryFolders()
{
    QFETCH(QString, tmp);
    QFETCH(QString, tmpdir);
    QFETCH(bool, runtimeFolder);
    QFETCH(QString, used);

    EmptyHome home;
    auto variables = home.variables;
    // The test's folders for TMPDIR: "refused" is one the program must not
    // use, and "parent" the folder where a missing one would be made.
    QTemporaryDir others;
    const auto folder = [&](const QString &name, uid_t owner, mode_t mode) {
        const QString path = others.filePath(name);
        const QByteArray encoded = QFile::encodeName(path);
        return QDir().mkpath(path) && ::chown(encoded.constData(), owner, owner) == 0 &&
               ::chmod(encoded.constData(), mode) == 0;
    };
    const uid_t nobody = 65534;
    QString refused;
    if (tmpdir == QStringLiteral("missing")) {
        tmpdir = others.filePath(QStringLiteral("missing"));
    } else if (tmpdir == QStringLiteral("another user's")) {
        QVERIFY(folder(QStringLiteral("theirs"), nobody, 0700));
        tmpdir = refused = others.filePath(QStringLiteral("theirs"));
    } else if (tmpdir == QStringLiteral("link to root's")) {
        QVERIFY(folder(QStringLiteral("roots"), 0, 0700));
        tmpdir = others.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(others.filePath(QStringLiteral("roots")), tmpdir));
    } else if (tmpdir == QStringLiteral("link to another user's")) {
        QVERIFY(folder(QStringLiteral("theirs"), nobody, 0700));
        refused = others.filePath(QStringLiteral("theirs"));
        tmpdir = others.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(refused, tmpdir));
    } else if (tmpdir == QStringLiteral("root's inside another user's")) {
        QVERIFY(folder(QStringLiteral("theirs"), nobody, 0755));
        QVERIFY(folder(QStringLiteral("theirs/roots"), 0, 0700));
        tmpdir = refused = others.filePath(QStringLiteral("theirs/roots"));
    }
    variables.insert(QStringLiteral("TMPDIR"), tmpdir);
    if (!runtimeFolder)
        variables.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString());
    const bool usesTmpdir = used == QStringLiteral("TMPDIR");
    if (usesTmpdir)
        used = QStringLiteral("^%1$").arg(
            QRegularExpression::escape(QFileInfo(tmpdir).canonicalFilePath()));

    StandInTmp stand({home.dir.path(), others.path()});
    if (tmp == QStringLiteral("noexec"))
        stand.mounts.forbidPrograms(QStringLiteral("/tmp"));
    else if (tmp == QStringLiteral("read-only"))
        stand.mounts.forbidWriting(QStringLiteral("/tmp"));
    const QStringList tmpBefore = stand.entries();
    const QStringList rootBefore = entriesOf(QStringLiteral("/"));
    const QStringList othersBefore = entriesBelow(others.path());
    // Others come and go in /run.
    const QStringList runBefore = entriesOf(QStringLiteral("/run"), QStringLiteral("pelmik*"));
    const QStringList qtBefore = entriesOfQtInstall();
    const QStringList homeBefore = entriesBelow(home.dir.path());

    Program program(variables, {}, stand.mounts.inChild());
    QVERIFY2(
        program.waitForWindow(mainWindow),
        qPrintable(
            QStringLiteral("the window did not come (exit code %1)").arg(program.waitForExit(0))));
    // The engine runs its helper, and not the installed one, beside which a
    // root run would leave a folder.
    QStringList helpers;
    QVERIFY(QTest::qWaitFor([&] { return !(helpers = helperPrograms(program.pid())).isEmpty(); },
                            30000));
    const QString installed = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath);
    for (const QString &helper : helpers)
        QVERIFY2(!helper.startsWith(installed + u'/'), qPrintable(helper));
    // The helpers keep their files where the program checked.
    const QString helpersTmp = helpersTemporaryFolder(program.pid());
    QVERIFY2(QRegularExpression(used).match(helpersTmp).hasMatch(), qPrintable(helpersTmp));
    // Nor is anything made in "/" or in a folder another user could change,
    // even for a while; a missing folder stays missing.
    QCOMPARE(entriesOf(QStringLiteral("/")), rootBefore);
    if (!refused.isEmpty())
        QCOMPARE(entriesOf(refused), QStringList());
    if (!usesTmpdir)
        QCOMPARE(entriesBelow(others.path()), othersBefore);

    QCOMPARE(program.closeAndWait(60000), 0);
    QCOMPARE(stand.entries(), tmpBefore);
    QCOMPARE(entriesOf(QStringLiteral("/")), rootBefore);
    QCOMPARE(entriesOf(QStringLiteral("/run"), QStringLiteral("pelmik*")), runBefore);
    QCOMPARE(entriesOfQtInstall(), qtBefore);
    QCOMPARE(entriesBelow(others.path()), othersBefore);
    QCOMPARE(entriesBelow(home.dir.path()), homeBefore);
}

void TestProgram::linkHandsNoSandboxSwitchOn()
{
    // The desktop opens an address with xdg-open; this one writes down the
    // environment it was given instead.
    QTemporaryDir bin;
    const QString seen = bin.filePath(QStringLiteral("environment"));
    QFile opener(bin.filePath(QStringLiteral("xdg-open")));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nenv > '" + seen.toLocal8Bit() + ".part'\nmv '" + seen.toLocal8Bit() +
                 ".part' '" + seen.toLocal8Bit() + "'\n");
    opener.close();
    opener.setPermissions(opener.permissions() | QFile::ExeOwner);

    EmptyHome home;
    auto variables = home.variables;
    variables.insert(QStringLiteral("PATH"), bin.path() + u':' + qEnvironmentVariable("PATH"));
    // Started without a runtime folder the program makes one of its own for
    // itself, which goes at exit: the browser must not be handed it. And
    // with a TMPDIR that is a link, which the program resolves for itself.
    variables.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString());
    const QString link = bin.filePath(QStringLiteral("tmp"));
    QVERIFY(QFile::link(variables.value(QStringLiteral("TMPDIR")), link));
    variables.insert(QStringLiteral("TMPDIR"), link);
    Program program(variables);
    QVERIFY2(program.waitForWindow(mainWindow), "the window did not come");

    // The site's link label, "Сайт программы".
    QVERIFY(untilDone(
        [&] {
            return XDisplay::click(mainWindowNow(), {696 + 168, 408 + 12});
        },
        [&] { return QFile::exists(seen); }, 60000));
    QFile environment(seen);
    QVERIFY(environment.open(QIODevice::ReadOnly));
    const QByteArray handed = environment.readAll();
    QVERIFY2(handed.contains("\nPATH="), "not the environment");
    QVERIFY(!handed.contains("\nQTWEBENGINE_DISABLE_SANDBOX="));
    // Nor the engine helper that a root run starts from its temporary folder,
    // nor anything else the program set for itself and its helpers.
    QVERIFY(!handed.contains("\nQTWEBENGINEPROCESS_PATH="));
    QVERIFY(!handed.contains("\nMESA_SHADER_CACHE_DISABLE="));
    QVERIFY(!handed.contains("\nXDG_RUNTIME_DIR="));
    QVERIFY2(handed.contains("\nTMPDIR=" + QFile::encodeName(link) + '\n'), handed.constData());

    QCOMPARE(program.closeAndWait(60000), 0);
}

void TestProgram::closeQuestion_data()
{
    // What the user does with a mark set: "ask" requests the close and
    // answers the question with the keys given; "export" exports the marks;
    // "close" requests the close and expects no question; "SIGTERM" sends it.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("ending"); // the exit code, or minus the signal
    QTest::newRow("Return, then Escape keep the window; then \"Да\" closes")
        << QStringList{"ask Return", "ask Escape", "ask Tab space"} << 0;
    QTest::newRow("after an export, no question") << QStringList{"export", "close"} << 0;
    QTest::newRow("a termination signal does not ask")
        << QStringList{"ask Escape", "SIGTERM"} << -SIGTERM;
}

// The real program with a mark set that no export holds: closing its window
// asks first, and only "Да" closes; nothing asks after an export, nor when
// a signal ends the program.
void TestProgram::closeQuestion()
{
    QFETCH(QStringList, steps);
    QFETCH(int, ending);
    // Where the view could go: a page from here, nothing from outside.
    ScriptedServer server([](const ScriptedServer::Request &) { return Script().send(page()); });
    QTemporaryDir work;
    const QString links = oneEntryLinkFile(work);
    QVERIFY(!links.isEmpty());
    EmptyHome home;
    auto variables = home.variables;
    variables.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                     QStringLiteral("--proxy-server=127.0.0.1:%1").arg(server.port()));
    Program program(variables);
    QVERIFY2(program.waitForWindow(mainWindow), "the window did not come");
    QVERIFY2(loadAndMarkFirstEntry(links), "the entry was not loaded and marked");

    const auto questionCame = [] { return !XDisplay::windows(questionTitle).isEmpty(); };
    for (const QString &step : steps) {
        if (step.startsWith(QStringLiteral("ask"))) {
            QVERIFY(XDisplay::requestClose(mainWindowNow()));
            QVERIFY2(QTest::qWaitFor(questionCame, 30000), "no question came");
            const quint32 question = XDisplay::windows(questionTitle).first();
            QVERIFY(XDisplay::focus(question));
            for (const QString &key : step.split(u' ').mid(1))
                QVERIFY(XDisplay::key(key));
            QVERIFY2(QTest::qWaitFor([&] { return !questionCame(); }, 10000),
                     "the question stayed");
            if (step.endsWith(QStringLiteral("space")))
                break;
            // Kept: the window and the program with it.
            QVERIFY(!program.process.waitForFinished(1000));
            QVERIFY(!XDisplay::windows(mainWindow).isEmpty());
        } else if (step == QStringLiteral("export")) {
            const QString bad = work.filePath(QStringLiteral("bad.txt"));
            QVERIFY(exportBadThroughDialog(bad));
            QVERIFY(QTest::qWaitFor([&] { return QFileInfo(bad).size() > 0; }, 10000));
        } else if (step == QStringLiteral("close")) {
            // One request, as in closeAndWait(); the wait below sees the end.
            QVERIFY(XDisplay::requestClose(mainWindowNow()));
        } else if (step == QStringLiteral("SIGTERM")) {
            QCOMPARE(::kill(program.pid(), SIGTERM), 0);
        }
    }
    // Whatever ends the program, no question comes on the way.
    const QDeadlineTimer deadline(30000);
    while (!program.process.waitForFinished(100) && !deadline.hasExpired())
        QVERIFY2(!questionCame(), "a question came");
    if (ending < 0)
        QCOMPARE(program.waitForEndingSignal(0), -ending);
    else
        QCOMPARE(program.waitForExit(0), ending);
}

// An ending session sends SIGHUP and SIGTERM together: one clean end, not a
// kill by the second. The first waits behind a fetch that holds the window.
void TestProgram::sessionEndSendsTwoSignals()
{
    SilentSearchHost search;
    QVERIFY2(!search.address.isEmpty(), "no loopback address to listen on");
    QTemporaryDir work;
    const QString links = oneEntryLinkFile(work);
    QVERIFY(!links.isEmpty());

    EmptyHome home;
    Program program(home.variables, {}, search.mounts.inChild());
    QVERIFY2(program.waitForWindow(mainWindow), "the window did not come");
    QVERIFY(loadThroughDialog(links));
    QVERIFY(startRunUntilAsked(search));

    QCOMPARE(::kill(program.pid(), SIGTERM), 0);
    QVERIFY2(QTest::qWaitFor([&] { return !catches(program.pid(), SIGTERM); }, 10000),
             "the first signal was not taken");
    QCOMPARE(::kill(program.pid(), SIGHUP), 0);
    QVERIFY2(!program.process.waitForFinished(1000), "ended by the second signal");
    // The fetch fails now, and the event loop sees the first signal.
    search.hangUp();
    QCOMPARE(program.waitForEndingSignal(30000), SIGTERM);
    const QStringList left = filesBelow(home.dir.path());
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));
}

// A program that a kill ended leaves its temporary folder; the next start
// removes it once no program of that process id runs, and leaves alone the
// folder of one that still runs.
void TestProgram::leftFoldersGoAtNextStart()
{
    EmptyHome home;
    const QString tmp = home.variables.value(QStringLiteral("TMPDIR"));
    const auto programFolders = [&] { return entriesOf(tmp, QStringLiteral("pelmik-*")); };
    const auto foldersOf = [&](const Program &program) {
        return programFolders().filter(QStringLiteral("-%1-").arg(program.pid()));
    };
    Program running(home.variables);
    QVERIFY2(running.waitForWindow(mainWindow), "the window did not come");
    const QStringList runningFolders = foldersOf(running);
    QVERIFY2(!runningFolders.isEmpty(), qPrintable(programFolders().join(u' ')));
    {
        Program killed(home.variables);
        QVERIFY(QTest::qWaitFor([&] { return !foldersOf(killed).isEmpty(); }, 30000));
        QCOMPARE(::kill(killed.pid(), SIGKILL), 0);
        QCOMPARE(killed.waitForEndingSignal(30000), SIGKILL);
    }
    // Made only now, since every start removes them: one named after a
    // process that runs another program (this test), one after a process id
    // that no process has.
    const QString notOurs =
        QStringLiteral("%1/pelmik-settings-%2-abcDEF").arg(tmp).arg(qint64(::getpid()));
    QVERIFY(QDir().mkpath(notOurs + QStringLiteral("/runtime")));
    const QString gone = QStringLiteral("%1/pelmik-settings-%2-ghiJKL").arg(tmp).arg(4194304 + 1);
    QVERIFY(QDir().mkpath(gone));

    const QStringList before = programFolders();
    QCOMPARE(before.size(), runningFolders.size() + 3);

    // Its folders are made once the others are gone.
    Program next(home.variables);
    QVERIFY2(QTest::qWaitFor([&] { return !foldersOf(next).isEmpty(); }, 60000),
             "the next program made no folder");
    QStringList expected = runningFolders + foldersOf(next);
    expected.sort();
    QVERIFY2(programFolders() == expected,
             qPrintable(QStringLiteral("before: %1; after: %2")
                            .arg(before.join(u' '), programFolders().join(u' '))));
    for (Program *program : {&next, &running}) {
        QCOMPARE(::kill(program->pid(), SIGTERM), 0);
        QCOMPARE(program->waitForEndingSignal(60000), SIGTERM);
    }
    QCOMPARE(programFolders(), QStringList());
}

void TestProgram::endsWhileTheViewStops_data()
{
    QTest::addColumn<bool>("signalled"); // by SIGTERM; else the window is closed
    QTest::newRow("SIGTERM") << true;
    QTest::newRow("window closed") << false;
}

// A run through the view begins by stopping the load the view still has,
// and waits for the engine to tell that it stopped. The end of the program
// asked for meanwhile ends that wait too, and the program with it, its
// folders gone. The engine's renderer is held still, so that its word never
// comes while the program runs.
void TestProgram::endsWhileTheViewStops()
{
    QFETCH(bool, signalled);
    SilentSearchHost search;
    QVERIFY2(!search.address.isEmpty(), "no loopback address to listen on");
    QTemporaryDir work;
    const QString links = oneEntryLinkFile(work);
    QVERIFY(!links.isEmpty());

    EmptyHome home;
    Program program(home.variables, {}, search.mounts.inChild());
    QVERIFY2(XDisplay::waitForWindow(mainWindow, 60000), "the window did not come");
    QVERIFY(loadThroughDialog(links));
    // "Начать": the view shows the query's page, which goes on loading.
    QVERIFY2(untilDone(
                 [] {
                     return XDisplay::click(mainWindowNow(), {272 + 37, 8 + 12});
                 },
                 [&] { return QTest::qWaitFor([&] { return search.showsEndlessPage(); }, 5000); },
                 60000),
             "the view did not show the page");
    const QList<pid_t> renderers = renderersOf(program.pid());
    QVERIFY(!renderers.isEmpty());
    for (const pid_t renderer : renderers)
        QCOMPARE(::kill(renderer, SIGSTOP), 0);
    const auto resume = qScopeGuard([&] {
        for (const pid_t renderer : renderers)
            ::kill(renderer, SIGCONT);
    });

    // "Через браузер", then "Старт автомата": the first tick names the entry
    // in the label below the list and waits for the view to stop.
    const QRect viaBrowser(424, 400, 17, 17), entryLabel(336, 606, 120, 13);
    const int queriesBefore = search.queries;
    const QByteArray unticked = windowPicture(viaBrowser);
    const QByteArray noEntry = windowPicture(entryLabel);
    QVERIFY(!unticked.isEmpty() && !noEntry.isEmpty());
    QVERIFY(untilDone(
        [] {
            return XDisplay::click(mainWindowNow(), {424 + 8, 400 + 8});
        },
        [&] {
            return QTest::qWaitFor([&] { return windowPicture(viaBrowser) != unticked; }, 2000);
        },
        30000));
    QVERIFY2(untilDone(
                 [] {
                     return XDisplay::click(mainWindowNow(), {312 + 76, 474 + 12});
                 },
                 [&] {
                     return QTest::qWaitFor([&] { return windowPicture(entryLabel) != noEntry; },
                                            10000);
                 },
                 60000),
             "the run's first tick did not come");
    // Its own load has not begun: it waits for the view's to stop.
    search.showsEndlessPage();
    QCOMPARE(search.queries, queriesBefore);

    QElapsedTimer ending;
    ending.start();
    if (signalled)
        QCOMPARE(::kill(program.pid(), SIGTERM), 0);
    else
        QVERIFY(XDisplay::requestClose(mainWindowNow()));
    // The renderer may answer now: a program that no longer looks at its
    // events would not see it.
    for (const pid_t renderer : renderers)
        ::kill(renderer, SIGCONT);
    if (signalled)
        QCOMPARE(program.waitForEndingSignal(30000), SIGTERM);
    else
        QCOMPARE(program.waitForExit(30000), 0);
    qInfo("ended %lld ms after it was asked to", qint64(ending.elapsed()));
    // The program's temporary folders are gone. A session bus that the
    // display's libraries may start for the user leaves its own traces in
    // the home and an empty folder in the runtime folder.
    const QString tmp = home.variables.value(QStringLiteral("TMPDIR"));
    QCOMPARE(entriesOf(tmp), QStringList());
    const QStringList left = filesBelow(home.variables.value(QStringLiteral("XDG_RUNTIME_DIR")));
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));
}

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
