// The program as the user starts it: the real binary on the X display,
// driven from outside with the keyboard and the mouse.
#include "support/scripted_server.h"
#include "support/x_display.h"

#include <QDirIterator>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

namespace
{

const QString mainWindow = QStringLiteral("^Pelmik 1\\.02$");

// The main window as it is now: Qt makes the window anew once the browser
// view's OpenGL surface joins it, so an earlier id may be gone.
quint32 mainWindowNow()
{
    return XDisplay::waitForWindow(mainWindow, 10000);
}

// The binary with the display's environment plus the given variables. The
// test's own settings for its in-process windows are not the program's.
class Program
{
public:
    explicit Program(const QMap<QString, QString> &variables, const QStringList &arguments = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
        for (auto it = variables.begin(); it != variables.end(); ++it)
            env.insert(it.key(), it.value());
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(qEnvironmentVariable("PELMIK_BINARY"), arguments);
    }
    ~Program()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // Asks the main window to close, as a window manager's close button
    // does, and returns the exit code, or -1 when the program did not end
    // normally in time. On a bare X server the first request after a click
    // into the window now and then never reaches Qt's event handling; it is
    // made again, as a user would click the close button again.
    int closeAndWait(int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        do {
            if (!XDisplay::requestClose(mainWindowNow()))
                return -1;
            if (process.waitForFinished(3000))
                break;
        } while (!deadline.hasExpired());
        return waitForExit(0);
    }

    // The exit code, or -1 when the program did not end normally in time.
    int waitForExit(int timeoutMs)
    {
        if ((process.state() != QProcess::NotRunning && !process.waitForFinished(timeoutMs)) ||
            process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }

    QProcess process;
};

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

// Every file and folder below the Qt folders a root run could write to: the
// engine's helpers once made an empty folder beside themselves.
QStringList entriesOfQtInstall()
{
    QStringList entries;
    for (const auto path : {QLibraryInfo::LibraryExecutablesPath, QLibraryInfo::DataPath,
                            QLibraryInfo::TranslationsPath, QLibraryInfo::PluginsPath}) {
        QDirIterator it(QLibraryInfo::path(path),
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            entries << it.next();
    }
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

// Does the action again until the condition holds. A click that comes while
// Qt makes the window anew, or keys that come while a dialog is still taking
// the focus, are lost now and then; a user would simply do it again.
bool untilDone(const std::function<bool()> &act, const std::function<bool()> &done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    do {
        if (!act())
            return false;
        if (QTest::qWaitFor(done, 3000))
            return true;
    } while (!deadline.hasExpired());
    return false;
}

QByteArray page()
{
    const QByteArray body = "<html><body><p>hghltd</p></body></html>";
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace

class TestProgram : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void engineThatCannotStart_data();
    void engineThatCannotStart();
    void runLeavesNothingInHome();
    void endedBySignal_data();
    void endedBySignal();
    void linkHandsNoSandboxSwitchOn();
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

    const quint32 box = XDisplay::waitForWindow(QStringLiteral("^Application Error$"), 30000);
    QVERIFY2(box, "no Application Error box");
    // The box comes before the window, which is never made.
    QVERIFY(XDisplay::windows(mainWindow).isEmpty());
    QVERIFY(XDisplay::focus(box));
    QVERIFY(XDisplay::key(QStringLiteral("Return")));
    QCOMPARE(program.waitForExit(30000), 1);
}

void TestProgram::runLeavesNothingInHome()
{
    // The search service's answers come from here: the engine is pointed at
    // it as its proxy, so nothing leaves the machine.
    ScriptedServer server([](const ScriptedServer::Request &) { return Script().send(page()); });
    QTemporaryDir work;
    const QString links = work.filePath(QStringLiteral("links.txt"));
    QFile file(links);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("site.example\n");
    file.close();

    // Run as root, as the tests here are, the program must not write under
    // the Qt install either.
    const QStringList qtBefore = entriesOfQtInstall();
    EmptyHome home;
    auto variables = home.variables;
    Program program(variables, {QStringLiteral("--webEngineArgs"),
                                QStringLiteral("--proxy-server=127.0.0.1:%1").arg(server.port())});
    QVERIFY2(XDisplay::waitForWindow(mainWindow, 60000), "the window did not come");

    // "Загрузить URLs" opens the file dialog; the name typed there is loaded.
    quint32 dialog = 0;
    const auto dialogShown = [&] {
        for (quint32 w : XDisplay::windows(QStringLiteral(".")))
            if (!XDisplay::windows(mainWindow).contains(w))
                dialog = w;
        return dialog != 0;
    };
    QVERIFY(untilDone(
        [&] {
            return XDisplay::click(mainWindowNow(), {22 + 48, 472 + 12});
        },
        dialogShown, 60000));
    QVERIFY(untilDone(
        [&] {
            return XDisplay::focus(dialog) && XDisplay::key(QStringLiteral("ctrl+a")) &&
                   XDisplay::type(links) && XDisplay::key(QStringLiteral("Return"));
        },
        [&] { return !XDisplay::windows(QStringLiteral(".")).contains(dialog); }, 60000));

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
    const QStringList left = filesBelow(home.dir.path());
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));
    QCOMPARE(entriesOfQtInstall(), qtBefore);
}

void TestProgram::endedBySignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM (the session ends)") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT (Ctrl+C)") << SIGINT;
}

// Ended by a signal, the program goes as when its window is closed, and its
// temporary folder goes with it.
void TestProgram::endedBySignal()
{
    QFETCH(int, signal);
    EmptyHome home;
    Program program(home.variables);
    QVERIFY2(XDisplay::waitForWindow(mainWindow, 60000), "the window did not come");
    QCOMPARE(::kill(pid_t(program.process.processId()), signal), 0);
    QCOMPARE(program.waitForExit(60000), 0);
    const QStringList left = filesBelow(home.dir.path());
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));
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
    Program program(variables);
    QVERIFY2(XDisplay::waitForWindow(mainWindow, 60000), "the window did not come");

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
    // Nor the engine helper that a root run starts from its temporary folder.
    QVERIFY(!handed.contains("\nQTWEBENGINEPROCESS_PATH="));

    QCOMPARE(program.closeAndWait(60000), 0);
}

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
