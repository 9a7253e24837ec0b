// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "linklist/link_file.h"
#include "linklist/link_lines.h"
#include "linklist/link_list.h"
#include "linklist/replace_all.h"
#include "runtime/errors.h"
#include "support/marked_list.h"

#include <QLocalServer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace pelmik;

namespace
{

Entries entries(PackedTexts &texts)
{
    Entries result;
    for (qsizetype i = 0; i < texts.count(); ++i)
        result.append(texts.at(i).toByteArray());
    return result;
}

// The lines of bytes as the reader takes them when the file arrives in pieces
// of the given size.
Entries parsedInPieces(const QByteArray &bytes, qsizetype piece)
{
    LinkLines lines;
    for (qsizetype at = 0; at < bytes.size() && !lines.atEndMark(); at += piece)
        lines.feed(QByteArrayView(bytes).sliced(at, qMin(piece, bytes.size() - at)));
    lines.finish();
    return entries(lines.entries());
}

// The system's read, but failing with err once `failAfter` bytes have been
// handed out; a failure with EINTR happens once and then reading goes on. It
// also fails anything that reads far beyond the test's files, so that a
// reader that does not refuse an endless device stops with a wrong answer
// instead of running out of memory.
struct FailingRead {
    qsizetype failAfter = -1; // -1: never
    int err = EIO;
    qsizetype handedOut = 0;
    int calls = 0;

    ssize_t operator()(int fd, void *buffer, size_t size)
    {
        ++calls;
        constexpr qsizetype Endless = 64 << 20;
        if (handedOut >= Endless || (failAfter >= 0 && handedOut >= failAfter)) {
            if (err == EINTR)
                failAfter = -1;
            errno = handedOut >= Endless ? EFBIG : err;
            return -1;
        }
        if (failAfter >= 0)
            size = size_t(qMin(qsizetype(size), failAfter - handedOut));
        const ssize_t got = ::read(fd, buffer, size);
        if (got > 0)
            handedOut += got;
        return got;
    }
};

QByteArray randomBytes(quint32 seed, qsizetype size, QByteArrayView favoured)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes) {
        const quint32 draw = random.bounded(4u);
        c = draw == 0 ? favoured[random.bounded(int(favoured.size()))] : char(random.bounded(256u));
    }
    return bytes;
}

// Why the test has no mount namespace of its own to mount a small file
// system in; empty when it has one.
QString mountNamespaceError;

// Must run before the process has a second thread: the kernel refuses to
// unshare the mount namespace of a process with more than one.
QString unshareMounts()
{
    const auto failed = [](const char *what) {
        return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                            QString::fromLocal8Bit(strerror(errno)));
    };
    if (::unshare(CLONE_NEWNS) != 0)
        return failed("unshare (the test needs root)");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return failed("mount private");
    return {};
}

// Where an export is written and what it must leave.
enum class Target {
    Regular,      // replaced, keeping its permissions
    Missing,      // made, with 0666 less the umask
    Link,         // the file it leads to is replaced; the link stays
    DanglingLink, // the file is made where it leads
    HardLinked,   // written in place, so that its other name sees the export
};

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId &) const = default;
};

FileId fileId(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {info.st_dev, info.st_ino};
}

mode_t permissions(const QString &path)
{
    struct stat info = {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

// Every name below folder, hidden ones included, relative to it.
QStringList namesBelow(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
}

} // namespace

Q_DECLARE_METATYPE(Target)

class TestLinkFile : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void load_data();
    void load();
    void loadInAnyPieces();
    void cleaningMatchesReplaceAll();
    void loadFailureKeepsList_data();
    void loadFailureKeepsList();
    void readFailureKeepsWhatWasRead_data();
    void readFailureKeepsWhatWasRead();
    void readFaultOfTheSystem();
    void badInput_data();
    void badInput();
    void hugeLine();
    void endsReservedForWhatIsKept_data();
    void endsReservedForWhatIsKept();
    void endsReserveBounds_data();
    void endsReserveBounds();

    void exportBytes_data();
    void exportBytes();
    void exportKinds_data();
    void exportKinds();
    void exportFailure_data();
    void exportFailure();
    void exportReplacesWhole_data();
    void exportReplacesWhole();
    void exportOverFullDisk();
    void exportToFifo();

private:
    QString path(const char *name) const { return m_dir->filePath(QString::fromLatin1(name)); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestLinkFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestLinkFile::load_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Entries>("expected");

    QTest::newRow("usual forms, short and empty lines")
        << QByteArray("http://www.example.com\nab\n\nwww.example.org/x\n")
        << Entries{"example.com", "example.org/x"};
    QTest::newRow("three usual forms") << QByteArray("http://www.example.com/path\r\n"
                                                     "www.example.com\r\nexample.com\r\n")
                                       << Entries{"example.com/path", "example.com", "example.com"};
    QTest::newRow("exactly 4 bytes") << QByteArray("abcd\n") << Entries{"abcd"};
    QTest::newRow("3 bytes") << QByteArray("abc\n") << Entries{};
    QTest::newRow("www. alone gives an empty entry") << QByteArray("www.\n") << Entries{""};
    QTest::newRow("http:// alone gives an empty entry") << QByteArray("http://\n") << Entries{""};
    QTest::newRow("lone CR dropped") << QByteArray("ab\rcd\r\n") << Entries{"abcd"};
    QTest::newRow("CR not counted in the length") << QByteArray("abc\r\n") << Entries{};
    QTest::newRow("CRs only") << QByteArray("\r\r\r\r\r\nabcd") << Entries{"abcd"};
    QTest::newRow("lone CR at the end of the file") << QByteArray("abcd\r") << Entries{"abcd"};
    QTest::newRow("last line without end")
        << QByteArray("a.example\nb.example") << Entries{"a.example", "b.example"};
    QTest::newRow("CR LF") << QByteArray("a.example\r\nb.example\r\n")
                           << Entries{"a.example", "b.example"};
    QTest::newRow("LF only lines") << QByteArray("\n\n\n") << Entries{};
    QTest::newRow("empty file") << QByteArray() << Entries{};
    QTest::newRow("26 at line start ends the file")
        << QByteArray("one.example\ntwo.example\n\x1athree.example\nfour.example\n")
        << Entries{"one.example", "two.example"};
    QTest::newRow("26 as the first byte") << QByteArray("\x1a"
                                                        "abcd\n")
                                          << Entries{};
    QTest::newRow("26 inside a line keeps what stands before it") << QByteArray("abcd\x1a"
                                                                                "efgh\nijkl\n")
                                                                  << Entries{"abcd"};
    QTest::newRow("26 inside a short line") << QByteArray("ab\x1a"
                                                          "cdef\nijkl\n")
                                            << Entries{};
    QTest::newRow("26 after CR LF line end") << QByteArray("abcd\r\n\x1a\r\n") << Entries{"abcd"};
    QTest::newRow("removals everywhere, www. first")
        << QByteArray("http://www.example.com/www.page\n") << Entries{"example.com/page"};
    QTest::newRow("removing www. can form http://")
        << QByteArray("htwww.tp://example.com\n") << Entries{"example.com"};
    QTest::newRow("removing http:// does not form a new one")
        << QByteArray("hthttp://tp://x.example\n") << Entries{"http://x.example"};
    QTest::newRow("wwww.") << QByteArray("wwww.example.com\n") << Entries{"wexample.com"};
    QTest::newRow("case-sensitive")
        << QByteArray("HTTP://WWW.EXAMPLE.COM\n") << Entries{"HTTP://WWW.EXAMPLE.COM"};
    QTest::newRow("https kept") << QByteArray("https://www.example.com\n")
                                << Entries{"https://example.com"};
    QTest::newRow("blanks kept") << QByteArray("  example.com \t\n") << Entries{"  example.com \t"};
    QTest::newRow("NUL and 0xFF kept")
        << QByteArray("a\0b\xff\xfe\n", 6) << Entries{QByteArray("a\0b\xff\xfe", 5)};
    QTest::newRow("duplicates stay, order kept") << QByteArray("b.example\na.example\nb.example\n")
                                                 << Entries{"b.example", "a.example", "b.example"};
    QTest::newRow("no byte-order-mark handling") << QByteArray("\xef\xbb\xbf"
                                                               "example.com\n")
                                                 << Entries{"\xef\xbb\xbf"
                                                            "example.com"};
}

void TestLinkFile::load()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Entries, expected);

    writeFile(path("links.txt"), bytes);
    LinkList list;
    fillMarked(list);
    loadLinkFile(path("links.txt"), list);
    QCOMPARE(entries(list), expected);
    for (int i = 0; i < list.count(); ++i)
        QVERIFY(!list.isBad(i));
    QCOMPARE(list.itemIndex(), -1);
}

// A line may be cut anywhere by the reader's blocks: between CR and LF, in the
// middle of "www." or "http://", next to byte 26.
void TestLinkFile::loadInAnyPieces()
{
    const QByteArray bytes("http://www.a.example/www.x\r\nab\r\rcd\n\nwww.\nhtwww.tp://b.example"
                           "\r\nabc\r\n  c d \nlast\x1a"
                           "after\nmore\n");
    const Entries whole = parsedInPieces(bytes, bytes.size());
    QCOMPARE(whole, Entries({"a.example/x", "abcd", "", "b.example", "  c d ", "last"}));
    for (qsizetype piece = 1; piece < bytes.size(); ++piece)
        QCOMPARE(parsedInPieces(bytes, piece), whole);
    for (qsizetype cut = 1; cut < bytes.size(); ++cut) {
        LinkLines lines;
        lines.feed(QByteArrayView(bytes).first(cut));
        lines.feed(QByteArrayView(bytes).sliced(cut));
        lines.finish();
        QCOMPARE(entries(lines.entries()), whole);
    }
}

// Lines made of the removals' own letters, checked against the rules written
// out with ReplaceAll.
void TestLinkFile::cleaningMatchesReplaceAll()
{
    QRandomGenerator random(20240611);
    const QByteArray alphabet("wwww...htttp::///x\r");
    QByteArray file;
    Entries expected;
    for (int n = 0; n < 5000; ++n) {
        QByteArray line;
        const int length = random.bounded(16);
        for (int i = 0; i < length; ++i)
            line.append(alphabet.at(random.bounded(int(alphabet.size()))));
        file.append(line).append(random.bounded(2) ? "\n" : "\r\n");
        line.replace("\r", "");
        if (line.size() >= 4)
            expected.append(ReplaceAll(ReplaceAll(line, "www.", ""), "http://", ""));
    }
    writeFile(path("letters.txt"), file);
    LinkList list;
    loadLinkFile(path("letters.txt"), list);
    QCOMPARE(entries(list), expected);
}

void TestLinkFile::loadFailureKeepsList_data()
{
    QTest::addColumn<QString>("name"); // relative to the temporary directory
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<bool>("needsNonRoot");

    QTest::newRow("missing file") << "missing.txt"
                                  << "File not found." << false;
    QTest::newRow("missing folder") << "nowhere/links.txt"
                                    << "Invalid filename." << false;
    QTest::newRow("a file as folder") << "plain.txt/links.txt"
                                      << "Invalid filename." << false;
    QTest::newRow("directory") << "folder"
                               << "File access denied." << false;
    // Neither may block the window: a FIFO without a writer waits for ever,
    // a device gives bytes for ever.
    QTest::newRow("FIFO") << "fifo"
                          << "File access denied." << false;
    QTest::newRow("endless device") << "/dev/zero"
                                    << "File access denied." << false;
    QTest::newRow("socket") << "socket"
                            << "File access denied." << false;
    QTest::newRow("unreadable file") << "locked.txt"
                                     << "File access denied." << true;
}

void TestLinkFile::loadFailureKeepsList()
{
    QFETCH(QString, name);
    QFETCH(QString, boxText);
    QFETCH(bool, needsNonRoot);
    if (needsNonRoot && ::geteuid() == 0)
        QSKIP("root reads every file: tst_link_file_unprivileged runs this row as nobody");

    writeFile(path("plain.txt"), "x.example\n");
    QVERIFY(QDir(m_dir->path()).mkdir("folder"));
    writeFile(path("locked.txt"), "x.example\n");
    QVERIFY(QFile::setPermissions(path("locked.txt"), QFileDevice::WriteOwner));
    QCOMPARE(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    QLocalServer socket;
    QVERIFY(socket.listen(path("socket")));
    if (name.startsWith('/') && !QFileInfo::exists(name))
        QSKIP("no such device here");

    // A reader that blocked in opening the FIFO would be freed by this writer
    // after a while, and would then load an empty file instead of refusing.
    std::atomic<bool> done = false;
    std::thread unblock([&] {
        QDeadlineTimer deadline(10000);
        while (!done && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!done) {
            const int fd = ::open(QFile::encodeName(path("fifo")).constData(),
                                  O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
    });
    const auto joinUnblock = qScopeGuard([&] {
        done = true;
        unblock.join();
    });

    LinkList list;
    fillMarked(list);
    try {
        loadLinkFile(QDir(m_dir->path()).absoluteFilePath(name), list, FailingRead());
        QFAIL("no EInOutError");
    } catch (const EInOutError &e) {
        QCOMPARE(errorBoxText(e.message()), boxText);
    }
    verifyMarkedUntouched(list);
}

// Once open, the file replaces the list even when reading it fails: the
// lines read before the failure stay, a line it cuts short does not.
void TestLinkFile::readFailureKeepsWhatWasRead_data()
{
    QTest::addColumn<qsizetype>("failAfter");
    QTest::addColumn<int>("err");
    QTest::addColumn<Entries>("expected");
    QTest::addColumn<QString>("message"); // empty: loads

    QTest::newRow("at once") << qsizetype(0) << EIO << Entries{} << "I/O error 30";
    QTest::newRow("after two lines")
        << qsizetype(20) << EIO << Entries{"a.example", "b.example"} << "I/O error 30";
    QTest::newRow("inside the second line")
        << qsizetype(15) << EIO << Entries{"a.example"} << "I/O error 30";
    QTest::newRow("right after a line's CR")
        << qsizetype(30) << EIO << Entries{"a.example", "b.example"} << "I/O error 30";
    QTest::newRow("network file system gone")
        << qsizetype(10) << ENETDOWN << Entries{"a.example"} << "I/O error 59";
    QTest::newRow("out of memory")
        << qsizetype(10) << ENOMEM << Entries{"a.example"} << "I/O error 8";
    QTest::newRow("interrupted read goes on")
        << qsizetype(15) << EINTR << Entries{"a.example", "b.example", "c.exampled.example"}
        << QString();
}

void TestLinkFile::readFailureKeepsWhatWasRead()
{
    QFETCH(qsizetype, failAfter);
    QFETCH(int, err);
    QFETCH(Entries, expected);
    QFETCH(QString, message);

    writeFile(path("links.txt"), "a.example\nb.example\nc.example\rd.example\n");
    FailingRead read{failAfter, err};
    LinkList list;
    fillMarked(list);
    try {
        loadLinkFile(path("links.txt"), list, std::ref(read));
        QVERIFY2(message.isEmpty(), "no EInOutError");
    } catch (const EInOutError &e) {
        QCOMPARE(e.message(), message);
    }
    QCOMPARE(entries(list), expected);
    QCOMPARE(list.itemIndex(), -1);
    QVERIFY(read.calls > 0);
}

// The system's own read fault: the process's memory at address 0.
void TestLinkFile::readFaultOfTheSystem()
{
    if (!QFile::exists("/proc/self/mem"))
        QSKIP("no /proc here");
    LinkList list;
    fillMarked(list);
    try {
        loadLinkFile("/proc/self/mem", list);
        QFAIL("no EInOutError");
    } catch (const EInOutError &e) {
        QCOMPARE(errorBoxText(e.message()), QStringLiteral("I/O error 30."));
    }
    QCOMPARE(list.count(), 0);
    QCOMPARE(list.itemIndex(), -1);
}

void TestLinkFile::badInput_data()
{
    QTest::addColumn<QByteArray>("bytes"); // written to the file unless it is a special case
    QTest::addColumn<QString>("special");  // "directory", "missing" or empty
    QTest::addColumn<QString>("error");    // empty: loads

    QTest::newRow("random bytes") << randomBytes(1, 1 << 20, QByteArrayView("\0\r\n\xff", 4))
                                  << QString() << QString();
    QTest::newRow("random bytes with end marks")
        << randomBytes(2, 1 << 20, QByteArrayView("\0\r\n\xff\x1a", 5)) << QString() << QString();
    QTest::newRow("empty file") << QByteArray() << QString() << QString();
    QTest::newRow("directory") << QByteArray() << "directory"
                               << "File access denied";
    QTest::newRow("missing file") << QByteArray() << "missing"
                                  << "File not found";
}

void TestLinkFile::badInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, special);
    QFETCH(QString, error);

    QString name = path("input.txt");
    if (special == "directory")
        QVERIFY(QDir().mkpath(name));
    else if (special != "missing")
        writeFile(name, bytes);

    LinkList list;
    fillMarked(list);
    if (!error.isEmpty()) {
        try {
            loadLinkFile(name, list);
            QFAIL("no EInOutError");
        } catch (const EInOutError &e) {
            QCOMPARE(e.message(), error);
        }
        verifyMarkedUntouched(list);
        return;
    }
    loadLinkFile(name, list);
    QCOMPARE(entries(list), parsedInPieces(bytes, 4099));
}

// One line of 100 MB with no line end: no limit on a line's length, and the
// removals run through all of it.
void TestLinkFile::hugeLine()
{
    const QByteArray unit("http://www.example.com/");
    const qsizetype repeats = (100 << 20) / unit.size();
    writeFile(path("huge.txt"), unit.repeated(repeats));

    LinkList list;
    fillMarked(list);
    loadLinkFile(path("huge.txt"), list);
    QCOMPARE(list.count(), 1);
    const QByteArrayView text = list.textView(0);
    QCOMPARE(text.size(), repeats * qsizetype(sizeof("example.com/") - 1));
    QVERIFY(text.startsWith("example.com/example.com/"));
    QVERIFY(text.endsWith("example.com/example.com/"));
    QCOMPARE(QByteArrayView(text).indexOf("www."), -1);
}

void TestLinkFile::endsReservedForWhatIsKept_data()
{
    QTest::addColumn<QByteArray>("filler"); // two megabytes of it, before the entries

    QTest::newRow("blank lines") << QByteArray(2 << 20, '\n');
    QTest::newRow("blank CR LF lines") << QByteArray("\r\n").repeated(1 << 20);
    QTest::newRow("lines of three bytes") << QByteArray("abc\n").repeated(1 << 19);
    QTest::newRow("three bytes and CRs") << QByteArray("a\rb\r\rc\r\n").repeated(1 << 18);
}

// A file that begins with lines that keep nothing, read in the loader's
// blocks of a megabyte: the ends reserved for the list stay in proportion to
// the entries kept, not to the lines counted.
void TestLinkFile::endsReservedForWhatIsKept()
{
    QFETCH(QByteArray, filler);

    const QByteArray file = filler + "www.a.example\nb.example\r\nhttp://c.example";
    LinkLines lines;
    lines.reserve(file.size());
    qsizetype mostEnds = 0;
    for (qsizetype at = 0; at < file.size(); at += 1 << 20) {
        lines.feed(QByteArrayView(file).sliced(at, qMin<qsizetype>(1 << 20, file.size() - at)));
        mostEnds = qMax(mostEnds, lines.entries().entryCapacity());
    }
    lines.finish();
    QCOMPARE(entries(lines.entries()), Entries({"a.example", "b.example", "c.example"}));
    QVERIFY2(mostEnds <= 128, qPrintable(QString::number(mostEnds)));

    // And through the loader, whose list holds little more than the entries.
    writeFile(path("filler.txt"), file);
    LinkList list;
    loadLinkFile(path("filler.txt"), list);
    QCOMPARE(entries(list), Entries({"a.example", "b.example", "c.example"}));
    QVERIFY2(list.bytesHeld() < 4096, qPrintable(QString::number(list.bytesHeld())));
}

void TestLinkFile::endsReserveBounds_data()
{
    QTest::addColumn<qsizetype>("kept"); // entries of the first megabyte
    QTest::addColumn<qsizetype>("fileSize");
    QTest::addColumn<qsizetype>("ends");

    const qsizetype mb = 1 << 20;
    QTest::newRow("nothing kept, a gigabyte") << qsizetype(0) << 1024 * mb << qsizetype(64);
    QTest::newRow("in proportion, with a twentieth to spare")
        << qsizetype(20000) << 10 * mb << qsizetype(210064);
    // Lines of four bytes and LF: five bytes an entry, the last one four.
    QTest::newRow("no more than the file holds") << (mb + 1) / 5 << 3 * mb << (3 * mb + 1) / 5;
    QTest::newRow("at most 64 MB of ends") << (mb + 1) / 5 << 1024 * mb << (qsizetype(1) << 23);
}

void TestLinkFile::endsReserveBounds()
{
    QFETCH(qsizetype, kept);
    QFETCH(qsizetype, fileSize);
    QFETCH(qsizetype, ends);
    QCOMPARE(LinkLines::endsToReserve(kept, 1 << 20, fileSize), ends);
}

void TestLinkFile::exportBytes_data()
{
    QTest::addColumn<Entries>("texts");
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<bool>("bad");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("good after loading example.com")
        << Entries{"example.com"} << QList<int>{} << false << QByteArray("http://example.com\r\n");
    QTest::newRow("good skips marked")
        << Entries{"a.example", "b.example", "c.example"} << QList<int>{1} << false
        << QByteArray("http://a.example\r\nhttp://c.example\r\n");
    QTest::newRow("bad takes marked")
        << Entries{"a.example", "b.example", "c.example"} << QList<int>{0, 2} << true
        << QByteArray("http://a.example\r\nhttp://c.example\r\n");
    QTest::newRow("bad with none marked")
        << Entries{"a.example"} << QList<int>{} << true << QByteArray();
    QTest::newRow("empty list") << Entries{} << QList<int>{} << false << QByteArray();
    QTest::newRow("https gets http:// in front")
        << Entries{"https://example.com"} << QList<int>{} << false
        << QByteArray("http://https://example.com\r\n");
    QTest::newRow("empty entry") << Entries{""} << QList<int>{} << false
                                 << QByteArray("http://\r\n");
    QTest::newRow("bytes unchanged") << Entries{QByteArray("a\0\xff\xe0 b", 6)} << QList<int>{}
                                     << false << QByteArray("http://a\0\xff\xe0 b\r\n", 15);
    const QByteArray longText(3 << 20, 'x');
    QTest::newRow("entry longer than a write block")
        << Entries{"a.example", longText, "b.example"} << QList<int>{} << false
        << "http://a.example\r\nhttp://" + longText + "\r\nhttp://b.example\r\n";

    // Lines are gathered in blocks of 1 MB: lines that fill a block to the
    // byte, one byte more, and a line of a whole block or more.
    const auto line = [](const QByteArray &text) { return "http://" + text + "\r\n"; };
    const qsizetype block = 1 << 20;
    const QByteArray first(block - 9 - 20, 'f');
    const QByteArray fills(20 - 9, 'g'), overflows(20 - 8, 'o');
    QTest::newRow("lines fill a block to the byte")
        << Entries{first, fills, "c.example"} << QList<int>{} << false
        << line(first) + line(fills) + line("c.example");
    QTest::newRow("the last line one byte over the block")
        << Entries{first, overflows, "c.example"} << QList<int>{} << false
        << line(first) + line(overflows) + line("c.example");
    const QByteArray wholeBlock(block - 9, 'w'), overBlock(block - 8, 'v');
    QTest::newRow("a line of a whole block, then one byte longer")
        << Entries{"a.example", wholeBlock, "b.example", overBlock, "c.example"} << QList<int>{}
        << false
        << line("a.example") + line(wholeBlock) + line("b.example") + line(overBlock) +
               line("c.example");
    // Marks in irregular runs, over several blocks.
    Entries many;
    QList<int> marked;
    QByteArray good, bad;
    for (int i = 0; i < 60000; ++i) {
        many << "site" + QByteArray::number(i) + ".example/" + QByteArray(i % 41, 'p');
        const bool isBad = (i * 7 / 3) % 5 < 2 || i % 11 == 0;
        if (isBad)
            marked << i;
        (isBad ? bad : good) += line(many.last());
    }
    QTest::newRow("good of 60000 across blocks") << many << marked << false << good;
    QTest::newRow("bad of 60000 across blocks") << many << marked << true << bad;
}

void TestLinkFile::exportBytes()
{
    QFETCH(Entries, texts);
    QFETCH(QList<int>, marked);
    QFETCH(bool, bad);
    QFETCH(QByteArray, expected);

    LinkList list;
    for (const QByteArray &text : texts)
        list.append(text);
    for (int i : marked)
        list.setBad(i);
    // An existing, longer file of that name is replaced.
    writeFile(path("out.txt"), QByteArray(5000, '#'));
    exportLinks(path("out.txt"), list, bad ? ExportKind::Bad : ExportKind::Good);
    QCOMPARE(readFile(path("out.txt")), expected);
}

void TestLinkFile::exportKinds_data()
{
    QTest::addColumn<ExportKind>("kind");
    QTest::addColumn<QByteArray>("expected");

    // Entries in runs of each state over several bytes of marks: clear, bad,
    // could not be checked, and one the user ticked after the run gave up.
    QByteArray good, bad, unjudged;
    for (int i = 0; i < 60000; ++i) {
        const QByteArray line = "http://s" + QByteArray::number(i) + ".example\r\n";
        switch (i * 7 / 3 % 4) {
        case 0:
            good += line;
            break;
        case 1:
        case 3:
            bad += line;
            break;
        case 2:
            unjudged += line;
            break;
        }
    }
    QTest::newRow("good leaves the third state out") << ExportKind::Good << good;
    QTest::newRow("bad leaves the third state out") << ExportKind::Bad << bad;
    QTest::newRow("the third state alone") << ExportKind::Unjudged << unjudged;
}

void TestLinkFile::exportKinds()
{
    QFETCH(ExportKind, kind);
    QFETCH(QByteArray, expected);

    LinkList list;
    for (int i = 0; i < 60000; ++i) {
        list.append("s" + QByteArray::number(i) + ".example");
        switch (i * 7 / 3 % 4) {
        case 1:
            list.setBad(i);
            break;
        case 2:
            list.setUnjudged(i);
            break;
        case 3:
            list.setUnjudged(i);
            list.setMark(i, true);
            break;
        }
    }
    exportLinks(path("out.txt"), list, kind);
    QCOMPARE(readFile(path("out.txt")), expected);
}

void TestLinkFile::exportFailure_data()
{
    QTest::addColumn<QString>("name"); // absolute, or relative to the temporary directory
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("needsNonRoot");

    QTest::newRow("directory") << "folder"
                               << "File access denied" << false;
    QTest::newRow("missing folder") << "nowhere/out.txt"
                                    << "Invalid filename" << false;
    // A FIFO nobody reads would otherwise hold the window in opening it.
    QTest::newRow("FIFO without a reader") << "fifo"
                                           << "I/O error 21" << false;
    QTest::newRow("read-only file") << "readonly.txt"
                                    << "File access denied" << true;
    // Writing to /dev/full fails as a full disk does.
    QTest::newRow("full disk") << "/dev/full"
                               << "I/O error 112" << false;
}

void TestLinkFile::exportFailure()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(bool, needsNonRoot);
    if (needsNonRoot && ::geteuid() == 0)
        QSKIP("root writes every file: tst_link_file_unprivileged runs this row as nobody");
    if (name.startsWith('/') && !QFileInfo(name).isWritable())
        QSKIP("no writable /dev/full here");

    QVERIFY(QDir(m_dir->path()).mkdir("folder"));
    writeFile(path("readonly.txt"), "before\n");
    QVERIFY(QFile::setPermissions(path("readonly.txt"), QFileDevice::ReadOwner));
    QCOMPARE(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);

    LinkList list;
    list.append("a.example");
    try {
        exportLinks(QDir(m_dir->path()).absoluteFilePath(name), list, ExportKind::Good);
        QFAIL("no EInOutError");
    } catch (const EInOutError &e) {
        QCOMPARE(e.message(), message);
    }
    QCOMPARE(list.count(), 1);
}

void TestLinkFile::exportReplacesWhole_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<QString>("written"); // the file that must hold the export
    QTest::addColumn<bool>("replaced");   // a new file, not the old one rewritten
    QTest::addColumn<int>("mode");

    // The umask is 027 and the old files are 0604, which no umask gives.
    QTest::newRow("regular file") << Target::Regular << "out.txt" << true << 0604;
    QTest::newRow("missing file") << Target::Missing << "out.txt" << true << 0640;
    QTest::newRow("link into another folder") << Target::Link << "sub/real.txt" << true << 0604;
    QTest::newRow("link to a missing file")
        << Target::DanglingLink << "sub/real.txt" << true << 0640;
    QTest::newRow("file with a second name") << Target::HardLinked << "out.txt" << false << 0604;
}

void TestLinkFile::exportReplacesWhole()
{
    QFETCH(Target, target);
    QFETCH(QString, written);
    QFETCH(bool, replaced);
    QFETCH(int, mode);

    const mode_t umask = ::umask(027);
    const auto restoreUmask = qScopeGuard([umask] { ::umask(umask); });
    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    const QString out = path("out.txt");
    const QString link = QStringLiteral("sub/real.txt");
    const QByteArray old(5000, '#');
    if (target == Target::Regular || target == Target::HardLinked) {
        writeFile(out, old);
        QVERIFY(
            QFile::setPermissions(out, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    }
    if (target == Target::HardLinked)
        QCOMPARE(::link(QFile::encodeName(out).constData(),
                        QFile::encodeName(path("other.txt")).constData()),
                 0);
    if (target == Target::Link) {
        writeFile(path("sub/real.txt"), old);
        QVERIFY(QFile::setPermissions(path("sub/real.txt"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    }
    if (target == Target::Link || target == Target::DanglingLink)
        QCOMPARE(::symlink(QFile::encodeName(link).constData(), QFile::encodeName(out).constData()),
                 0);
    const QStringList namesBefore =
        namesBelow(m_dir->path()) + QStringList{target == Target::Missing ? "out.txt" : "",
                                                target == Target::DanglingLink ? link : ""};
    const FileId before = fileId(path(qPrintable(written)));

    LinkList list;
    list.append("a.example");
    list.append("b.example");
    exportLinks(out, list, ExportKind::Good);

    const QByteArray expected("http://a.example\r\nhttp://b.example\r\n");
    QCOMPARE(readFile(path(qPrintable(written))), expected);
    QCOMPARE(fileId(path(qPrintable(written))) != before, replaced);
    QCOMPARE(permissions(path(qPrintable(written))), mode_t(mode));
    const bool isLink = target == Target::Link || target == Target::DanglingLink;
    QCOMPARE(QFileInfo(out).isSymLink(), isLink);
    if (isLink)
        QCOMPARE(QFileInfo(out).symLinkTarget(), path("sub/real.txt"));
    if (target == Target::HardLinked)
        QCOMPARE(readFile(path("other.txt")), expected);
    // Nothing else is left: no new file beside the old one.
    QStringList namesAfter = namesBefore;
    namesAfter.removeAll(QString());
    namesAfter.sort();
    QCOMPARE(namesBelow(m_dir->path()), namesAfter);
}

// A disk that fills up part way through an export over an earlier one: the
// earlier export is all there is afterwards, as it was.
void TestLinkFile::exportOverFullDisk()
{
    if (!mountNamespaceError.isEmpty())
        QSKIP(qPrintable(mountNamespaceError));
    const QString disk = path("disk");
    QVERIFY(QDir().mkdir(disk));
    if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs",
                MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=256k,mode=0700") != 0)
        QSKIP(qPrintable(QStringLiteral("mount tmpfs: %1").arg(strerror(errno))));
    const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(disk).constData(), 0); });

    const QString earlier = disk + QStringLiteral("/export.txt");
    LinkList small;
    small.append("a.example");
    small.append("b.example");
    exportLinks(earlier, small, ExportKind::Good);
    const QByteArray before = readFile(earlier);
    QCOMPARE(before, QByteArray("http://a.example\r\nhttp://b.example\r\n"));

    // Full, but for room for the first part of the export's bytes.
    const QString filler = disk + QStringLiteral("/filler");
    {
        const int fd =
            ::open(QFile::encodeName(filler).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        const auto closeFiller = qScopeGuard([fd] { ::close(fd); });
        const QByteArray block(4096, 'f');
        off_t size = 0;
        for (ssize_t wrote = 0; size < (1 << 20) && wrote >= 0; size += qMax<ssize_t>(wrote, 0))
            wrote = ::write(fd, block.constData(), size_t(block.size()));
        QCOMPARE(errno, ENOSPC);
        QCOMPARE(::ftruncate(fd, size - 16 * 4096), 0);
    }

    LinkList big;
    for (int i = 0; i < 20000; ++i)
        big.append("site" + QByteArray::number(i) + ".example/page");
    try {
        exportLinks(earlier, big, ExportKind::Good);
        QFAIL("no EInOutError");
    } catch (const EInOutError &e) {
        QCOMPARE(e.message(), QStringLiteral("I/O error 112"));
    }
    QCOMPARE(readFile(earlier), before);
    QCOMPARE(namesBelow(disk), QStringList({"export.txt", "filler"}));
}

// A FIFO cannot be replaced: the export goes through it to its reader.
void TestLinkFile::exportToFifo()
{
    const QString fifo = path("fifo");
    const QByteArray name = QFile::encodeName(fifo);
    QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    // Both ends open first: the export's open needs a reader, and the reader
    // sees no end of file until the test closes its own writer.
    const int reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    const int keeper = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
    const auto closeKeeper = qScopeGuard([keeper] { ::close(keeper); });
    QVERIFY(keeper >= 0);
    // A reader that gave up ends the export with a broken pipe, not the test.
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    QCOMPARE(::sigaction(SIGPIPE, &ignore, &previous), 0);
    const auto restoreSignal = qScopeGuard([&] { ::sigaction(SIGPIPE, &previous, nullptr); });

    LinkList list;
    QByteArray expected;
    for (int i = 0; i < 20000; ++i) {
        list.append("site" + QByteArray::number(i) + ".example/page");
        expected += "http://site" + QByteArray::number(i) + ".example/page\r\n";
    }
    // More than the pipe holds, so the export goes on only as it is read.
    QVERIFY(expected.size() > 64 * 1024);

    QByteArray got;
    std::thread drain([&] {
        QDeadlineTimer deadline(30000);
        char buffer[65536];
        while (got.size() < expected.size() && !deadline.hasExpired()) {
            pollfd ready = {reader, POLLIN, 0};
            if (::poll(&ready, 1, int(qMin<qint64>(deadline.remainingTime(), 1000))) <= 0)
                continue;
            const ssize_t size = ::read(reader, buffer, sizeof buffer);
            if (size > 0)
                got.append(buffer, size);
        }
        ::close(reader);
    });
    QString error;
    try {
        exportLinks(fifo, list, ExportKind::Good);
    } catch (const EInOutError &e) {
        error = e.message();
    }
    drain.join();
    QCOMPARE(error, QString());
    QCOMPARE(got.size(), expected.size());
    QCOMPARE(got, expected);
    struct stat info = {};
    QCOMPARE(::lstat(name.constData(), &info), 0);
    QVERIFY(S_ISFIFO(info.st_mode));
    QCOMPARE(namesBelow(m_dir->path()), QStringList({"fifo"}));
}

int main(int argc, char **argv)
{
    mountNamespaceError = unshareMounts();
    QCoreApplication app(argc, argv);
    TestLinkFile test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_link_file.moc"
