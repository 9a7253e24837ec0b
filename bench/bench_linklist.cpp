// Loading a million-line link file into the list, and writing both exports,
// against awk doing the same cleaning and writing on the same file; and the
// memory the loaded list holds. Prints the figures and the ratios to the goals:
// load/awk <= 1.5, exports/awk <= 1.5, memory/file size <= 2.
#include "linklist/link_file.h"
#include "linklist/link_list.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <malloc.h>

namespace
{

constexpr int Lines = 1'000'000;
constexpr int Rounds = 3;

QByteArray linkFile()
{
    QByteArray bytes;
    bytes.reserve(48 << 20);
    for (int i = 0; i < Lines; ++i) {
        const QByteArray host =
            "site" + QByteArray::number(qint64(i) * 7919 % 1000003) + ".example";
        switch (i % 4) {
        case 0:
            bytes.append("http://www.").append(host).append("/catalog/page");
            bytes.append(QByteArray::number(i % 977));
            break;
        case 1:
            bytes.append("www.").append(host).append("/news/item");
            bytes.append(QByteArray::number(i % 53));
            break;
        case 2:
            bytes.append(host).append("/index-").append(QByteArray::number(i % 10007));
            bytes.append(".html");
            break;
        default:
            bytes.append("http://").append(host).append("/www.mirror/a");
            break;
        }
        bytes.append(i % 3 == 0 ? "\r\n" : "\n");
    }
    return bytes;
}

// Heap in use, from the allocator's own books.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
}

qint64 residentBytes()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

// The best of a few rounds, in milliseconds.
double bestOf(const std::function<void()> &work)
{
    double best = 1e18;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = qMin(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

void runAwk(const QString &in, const QString &out)
{
    static const QString program = QStringLiteral(
        R"({ sub(/\r$/, ""); if (length($0) >= 4) { gsub(/www\./, ""); gsub(/http:\/\//, ""); print "http://" $0 "\r" } })");
    QProcess awk;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C");
    awk.setProcessEnvironment(env);
    awk.setStandardOutputFile(out, QIODevice::Truncate);
    awk.start("awk", {program, in});
    if (!awk.waitForFinished(-1) || awk.exitCode() != 0)
        qFatal("awk failed: %s", qPrintable(awk.errorString()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    QTemporaryDir dir;
    if (!dir.isValid())
        qFatal("no temporary directory");
    const QString input = dir.filePath("links.txt");
    qint64 fileSize = 0;
    {
        const QByteArray bytes = linkFile();
        fileSize = bytes.size();
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(input));
    }
    out << "link file: " << Lines << " lines, " << fileSize << " bytes\n";

    // awk first, which also brings the file into the page cache for both.
    const QString awkOut = dir.filePath("awk.txt");
    const double awkMs = bestOf([&] { runAwk(input, awkOut); });

    // Memory: one list, loaded once, measured around its load.
    malloc_trim(0);
    const qint64 heapBefore = heapInUse();
    const qint64 rssBefore = residentBytes();
    LinkList list;
    loadLinkFile(input, list);
    const qint64 heapHeld = heapInUse() - heapBefore;
    const qint64 rssHeld = residentBytes() - rssBefore;

    const double loadMs = bestOf([&] { loadLinkFile(input, list); });

    for (int i = 0; i < list.count(); i += 2)
        list.setBad(i);
    const QString good = dir.filePath("good.txt");
    const QString bad = dir.filePath("bad.txt");
    const double goodMs = bestOf([&] { exportLinks(good, list, false); });
    const double badMs = bestOf([&] { exportLinks(bad, list, true); });

    // The two exports together hold what awk wrote, line for line.
    const qint64 awkBytes = QFileInfo(awkOut).size();
    const qint64 exportBytes = QFileInfo(good).size() + QFileInfo(bad).size();
    if (awkBytes != exportBytes)
        out << "WARNING: awk wrote " << awkBytes << " bytes, the exports " << exportBytes << "\n";

    out << QString::asprintf("entries: %d\n", list.count());
    out << QString::asprintf("awk clean+write:   %8.1f ms\n", awkMs);
    out << QString::asprintf("load:              %8.1f ms   load/awk    %.2f (goal <= 1.5)\n",
                             loadMs, loadMs / awkMs);
    out << QString::asprintf("export good:       %8.1f ms\n", goodMs);
    out << QString::asprintf("export bad:        %8.1f ms\n", badMs);
    out << QString::asprintf("exports together:  %8.1f ms   export/awk  %.2f (goal <= 1.5)\n",
                             goodMs + badMs, (goodMs + badMs) / awkMs);
    out << QString::asprintf("memory held: heap %.1f MB, resident %.1f MB, list's own count "
                             "%.1f MB\n",
                             heapHeld / 1048576.0, rssHeld / 1048576.0,
                             list.bytesHeld() / 1048576.0);
    out << QString::asprintf("memory/file size:  %.2f (goal <= 2)\n",
                             double(qMax(heapHeld, rssHeld)) / double(fileSize));
    const bool met = loadMs <= 1.5 * awkMs && goodMs + badMs <= 1.5 * awkMs &&
                     qMax(heapHeld, rssHeld) <= 2 * fileSize;
    out << (met ? "all goals met\n" : "GOAL MISSED\n");
    return met ? 0 : 1;
}
