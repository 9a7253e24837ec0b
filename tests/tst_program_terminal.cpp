// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the real binary says on the terminal. "--help" and "--version" answer
// and end without a display, any other argument is refused in one line and
// no window comes, and a normal start and end, the browser engine included,
// print nothing unless QT_LOGGING_RULES asks for Qt's messages.
#include "support/program_window.h"
#include "support/scripted_server.h"
#include "support/test_pki.h"
#include "support/x_display.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace pelmik;

namespace
{

const QString mainWindow = mainWindowTitle();

// The user's environment with a home of its own that nothing was ever run
// in, and none of the settings a developer may have for Qt's messages.
QProcessEnvironment freshEnvironment(const QTemporaryDir &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "QT_LOGGING_RULES", "QT_LOGGING_CONF",
                             "QTWEBENGINE_CHROMIUM_FLAGS", "QTWEBENGINE_DISABLE_SANDBOX"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("HOME"), home.path());
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        env.insert(QLatin1String(name), home.filePath(QLatin1String(name)));
    // In the sanitizer build, the address sanitizer's notes on the browser
    // engine's code in the process go to a file: they are not the program's.
    // An error it finds still ends the program, which the exit code shows.
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) +
                                                       QStringLiteral(":log_path=") +
                                                       home.filePath(QStringLiteral("asan")));
    return env;
}

// "Загрузить URLs", the name typed into the dialog, then "Начать": the first
// entry's query is shown in the browser view.
bool showFirstQuery(const QString &links, const std::function<bool()> &shown)
{
    return loadThroughDialog(links) &&
           untilDone(
               [] {
                   return XDisplay::click(mainWindowNow(), {272 + 37, 8 + 12});
               },
               shown, 60000);
}

} // namespace

class TestProgramTerminal : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void arguments_data();
    void arguments();
    void quietStartAndEnd_data();
    void quietStartAndEnd();
    void failureToStartIsSaid();
};

void TestProgramTerminal::initTestCase()
{
    QVERIFY2(QFileInfo(qEnvironmentVariable("PELMIK_BINARY")).isExecutable(),
             "PELMIK_BINARY names no program");
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "needs an X display");
}

void TestProgramTerminal::arguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // a pattern for the whole standard output
    QTest::addColumn<QByteArray>("err");

    const auto refused = [](const char *argument) {
        return QByteArray("pelmik: неизвестный аргумент «") + argument +
               "» (справка: pelmik --help)\n";
    };
    QTest::newRow("--help") << QStringList{"--help"} << 0
                            << "^Использование: pelmik \\[--help \\| --version\\]\n.*"
                               "man pelmik.*README\\.md.*\n$"
                            << QByteArray();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "^Pelmik 1\\.02\n$"
                               << QByteArray();
    QTest::newRow("an option it does not take")
        << QStringList{"--start"} << 2 << "^$" << refused("--start");
    QTest::newRow("a file name") << QStringList{"links.txt"} << 2 << "^$" << refused("links.txt");
    // Qt's own option would start the window on a platform that needs no
    // display.
    QTest::newRow("Qt's -platform")
        << QStringList{"-platform", "offscreen"} << 2 << "^$" << refused("-platform");
    QTest::newRow("--help, then something else")
        << QStringList{"--help", "-x"} << 2 << "^$" << refused("-x");
    // The engine takes its switches from QTWEBENGINE_CHROMIUM_FLAGS.
    QTest::newRow("the engine's --webEngineArgs")
        << QStringList{"--webEngineArgs", "--proxy-server=127.0.0.1:9"} << 2 << "^$"
        << refused("--webEngineArgs");
    // Qt's platform plugin would abort with a core.
    QTest::newRow("none, and no display")
        << QStringList{} << 1 << "^$"
        << QByteArray("pelmik: для работы Pelmik нужен графический сеанс, а не задана ни "
                      "переменная DISPLAY, ни WAYLAND_DISPLAY\n");
}

// Without a display: a program that went on to make its window would fail
// to start, or wait there without end.
void TestProgramTerminal::arguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QByteArray, err);

    QTemporaryDir home;
    QProcessEnvironment env = freshEnvironment(home);
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(qEnvironmentVariable("PELMIK_BINARY"), arguments);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    const QString output = QString::fromUtf8(program.readAllStandardOutput());
    QCOMPARE(program.readAllStandardError(), err);
    QVERIFY2(QRegularExpression(out, QRegularExpression::DotMatchesEverythingOption)
                 .match(output)
                 .hasMatch(),
             qPrintable(output));
    QCOMPARE(program.exitCode(), exitCode);
}

void TestProgramTerminal::quietStartAndEnd_data()
{
    QTest::addColumn<QString>("page");    // shown in the browser view: "", "scripts", "untrusted"
    QTest::addColumn<QString>("rules");   // QT_LOGGING_RULES; null: not set
    QTest::addColumn<QByteArray>("said"); // in the error output; empty: nothing at all

    QTest::newRow("a normal start and end") << QString() << QString() << QByteArray();
    QTest::newRow("a page whose scripts write to the console")
        << QStringLiteral("scripts") << QString() << QByteArray();
    // The engine's certificate check fails, and the view shows why.
    QTest::newRow("a page over HTTPS whose certificate nobody trusts")
        << QStringLiteral("untrusted") << QString() << QByteArray();
    // What the engine says of its set-up at every start, asked for.
    QTest::newRow("QT_LOGGING_RULES turns Qt's messages back on")
        << QString() << QStringLiteral("qt.webenginecontext.info=true")
        << QByteArray("qt.webenginecontext:");
    QTest::newRow("QT_LOGGING_RULES turns the page's messages back on")
        << QStringLiteral("scripts") << QStringLiteral("js=true")
        << QByteArray("js: a script's error");
}

// The window comes, the engine starts, maybe a page is shown, and the window
// is closed as a window manager's close button does: exit code 0, and on the
// terminal nothing.
void TestProgramTerminal::quietStartAndEnd()
{
    QFETCH(QString, page);
    QFETCH(QString, rules);
    QFETCH(QByteArray, said);

    // The search service's answers come from here: the engine is pointed at
    // it as its proxy, so nothing leaves the machine. For "untrusted" it
    // sends the view on to HTTPS, where the tunnel's far end shows a
    // certificate that signed itself.
    const bool untrusted = page == QStringLiteral("untrusted");
    TestPki pki;
    ScriptedServer server(
        [untrusted](const ScriptedServer::Request &request) {
            if (request.head.startsWith("CONNECT "))
                return Script().send("HTTP/1.1 200 Connection established\r\n\r\n").startTls();
            if (untrusted)
                return Script().send("HTTP/1.1 302 Found\r\nLocation: "
                                     "https://yandex.ru/yandsearch?text=site.example\r\n"
                                     "Content-Length: 0\r\n\r\n");
            const QByteArray body = "<html><body><p>hghltd</p><script>console.log('a script says');"
                                    "console.error(\"a script's error\");</script></body></html>";
            return Script().send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
        },
        pki.issue({"yandex.ru"}, {}, TestPki::SelfSigned), false);
    QTemporaryDir home;
    const QString links = home.filePath(QStringLiteral("links.txt"));
    {
        QFile file(links);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("site.example\n");
    }
    QProcessEnvironment env = freshEnvironment(home);
    if (!rules.isNull())
        env.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
    // With a switch that holds blanks, in double quotes: the program's own
    // switches (the sandbox off for root) must still join them.
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
               QStringLiteral("--proxy-server=127.0.0.1:%1 "
                              "\"--host-resolver-rules=MAP unused.example 127.0.0.1:9\"")
                   .arg(server.port()));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(qEnvironmentVariable("PELMIK_BINARY"));
    const auto kill = qScopeGuard([&] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    });
    QVERIFY2(XDisplay::waitForWindow(mainWindow, 60000), "the window did not come");
    QVERIFY2(QTest::qWaitFor([&] { return !helperPrograms(program.processId()).isEmpty(); }, 30000),
             "the browser engine did not start");
    if (untrusted) {
        // The tunnel's connection ends once the engine has refused what it
        // was shown.
        const auto tunnel = [&] {
            for (const ScriptedServer::Request &r : server.requests())
                if (r.head.startsWith("CONNECT "))
                    return r.connection;
            return -1;
        };
        QVERIFY(showFirstQuery(links, [&] { return tunnel() >= 0; }));
        QVERIFY2(server.waitForClosed(tunnel(), 30000), "the engine kept the tunnel");
        for (const ScriptedServer::Request &r : server.requests())
            QVERIFY2(!r.head.startsWith("GET /"), "a request came through the tunnel");
        QTest::qWait(2000);
    } else if (!page.isEmpty()) {
        QVERIFY(showFirstQuery(links, [&] { return !server.requests().isEmpty(); }));
        // Time for the page's scripts to run.
        QTest::qWait(2000);
    }
    // On a bare X server a close request now and then goes unheard; a user
    // would click the close button again.
    const QDeadlineTimer deadline(60000);
    do {
        QVERIFY(XDisplay::requestClose(XDisplay::waitForWindow(mainWindow, 10000)));
    } while (!program.waitForFinished(3000) && !deadline.hasExpired());
    QCOMPARE(program.state(), QProcess::NotRunning);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    const QByteArray out = program.readAllStandardOutput();
    const QByteArray err = program.readAllStandardError();
    QCOMPARE(out, QByteArray());
    if (said.isEmpty())
        QCOMPARE(err, QByteArray());
    else
        QVERIFY2(err.contains(said), err.constData());
}

// A program that cannot start says why in its box and on the terminal.
void TestProgramTerminal::failureToStartIsSaid()
{
    QTemporaryDir home;
    QProcessEnvironment env = freshEnvironment(home);
    env.insert(QStringLiteral("QTWEBENGINEPROCESS_PATH"),
               QStringLiteral("/nonexistent/QtWebEngineProcess"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(qEnvironmentVariable("PELMIK_BINARY"));
    const auto kill = qScopeGuard([&] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    });
    const quint32 box = XDisplay::waitForWindow(QStringLiteral("^Application Error$"), 30000);
    QVERIFY2(box, "no Application Error box");
    QVERIFY(XDisplay::focus(box));
    QVERIFY(XDisplay::key(QStringLiteral("Return")));
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitCode(), 1);
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
    const QByteArray err = program.readAllStandardError();
    QVERIFY2(err.startsWith("Application Error: The web browser component cannot start: ") &&
                 err.contains("/nonexistent/QtWebEngineProcess"),
             err.constData());
}

QTEST_GUILESS_MAIN(TestProgramTerminal)
#include "tst_program_terminal.moc"
