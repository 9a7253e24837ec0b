// The program as the user starts it: the real binary on the X display,
// driven from outside with the keyboard and the mouse.
#include "support/x_display.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

const QString mainWindow = QStringLiteral("^Pelmik 1\\.02$");

// The binary with the display's environment plus the given variables. The
// test's own settings for its in-process windows are not the program's.
class Program
{
public:
    explicit Program(const QMap<QString, QString> &variables)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
        for (auto it = variables.begin(); it != variables.end(); ++it)
            env.insert(it.key(), it.value());
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(qEnvironmentVariable("PELMIK_BINARY"), QStringList());
    }
    ~Program()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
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

// A home and the XDG folders of a user who has never run anything.
struct EmptyHome {
    QTemporaryDir dir;
    QMap<QString, QString> variables;

    EmptyHome()
    {
        const QStringList names = {QStringLiteral("home"),  QStringLiteral("config"),
                                   QStringLiteral("cache"), QStringLiteral("data"),
                                   QStringLiteral("state"), QStringLiteral("runtime")};
        for (const QString &name : names)
            QDir(dir.path()).mkpath(name);
        QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        variables = {{QStringLiteral("HOME"), dir.filePath(QStringLiteral("home"))},
                     {QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config"))},
                     {QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache"))},
                     {QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data"))},
                     {QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state"))},
                     {QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime"))}};
    }
};

} // namespace

class TestProgram : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void engineThatCannotStart_data();
    void engineThatCannotStart();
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

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
