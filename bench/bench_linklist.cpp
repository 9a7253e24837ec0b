// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Loading a million-line link file into the list, and writing both exports,
// against awk doing the same cleaning and writing on the same file; the
// memory the loaded list holds; and one paint of the list's visible rows in a
// list view set up as the window's, with the million lines and with one 20 MB
// entry, against the paint of 30 short entries. Prints the figures and the
// ratios to the goals: load/awk <= 1.5, exports/awk <= 1.5, memory/file size
// <= 2, each paint/short paint <= 2.
#include "linklist/link_file.h"
#include "linklist/link_list.h"
#include "linklist/packed_texts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QPixmap>
#include <QProcess>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <malloc.h>

using namespace pelmik;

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

// The window's check list: 257 by 433 pixels, lines 13 pixels high whatever
// the style's check box wants, one uniform strip.
class LineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), 13};
    }
};

class ListWindow
{
public:
    explicit ListWindow(LinkList &list)
    {
        QFont font(QStringLiteral("MS Sans Serif"));
        font.setPixelSize(11);
        m_view.setFont(font);
        m_view.resize(257, 433);
        m_view.setFrameStyle(QFrame::Box | QFrame::Plain);
        m_view.setUniformItemSizes(true);
        m_view.setItemDelegate(new LineDelegate(&m_view));
        m_view.setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_view.setSelectionMode(QAbstractItemView::SingleSelection);
        m_view.setModel(&list);
        m_view.setSelectionModel(list.selectionModel());
        m_view.show();
        QApplication::processEvents();
    }

    // One full paint of the visible rows, in milliseconds.
    double paint()
    {
        QPixmap canvas(m_view.viewport()->size());
        QElapsedTimer timer;
        timer.start();
        m_view.viewport()->render(&canvas);
        return timer.nsecsElapsed() / 1e6;
    }

    // The best of many paints, after the first one, which lays the view out.
    double steadyPaint()
    {
        paint();
        double best = 1e18;
        for (int round = 0; round < 20; ++round)
            best = qMin(best, paint());
        return best;
    }

    QListView &view() { return m_view; }

private:
    QListView m_view;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    const double goodMs = bestOf([&] { exportLinks(good, list, ExportKind::Good); });
    const double badMs = bestOf([&] { exportLinks(bad, list, ExportKind::Bad); });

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

    // Painting: 30 short entries, the million lines at the top and in the
    // middle, and a CR-only file of 20 MB, which is one entry.
    LinkList shortList;
    for (int i = 0; i < 30; ++i)
        shortList.append("site" + QByteArray::number(i) + ".example/page");
    ListWindow shortWindow(shortList);
    const double shortMs = shortWindow.steadyPaint();

    ListWindow millionWindow(list);
    const double millionTopMs = millionWindow.steadyPaint();
    millionWindow.view().scrollTo(list.index(list.count() / 2), QAbstractItemView::PositionAtTop);
    QApplication::processEvents();
    const double millionMiddleMs = millionWindow.steadyPaint();

    const QString crOnly = dir.filePath("cr-only.txt");
    {
        const QByteArray line = QByteArray("a.example/page\r").repeated((20 << 20) / 14);
        QFile file(crOnly);
        if (!file.open(QIODevice::WriteOnly) || file.write(line) != line.size())
            qFatal("cannot write %s", qPrintable(crOnly));
    }
    LinkList longList;
    loadLinkFile(crOnly, longList);
    QElapsedTimer showing;
    showing.start();
    ListWindow longWindow(longList);
    longWindow.paint();
    const double longFirstMs = showing.nsecsElapsed() / 1e6;
    const double longMs = longWindow.steadyPaint();
    // The user hovers and selects the line: each of these repaints it.
    longWindow.view().setCurrentIndex(longList.index(0));
    QApplication::processEvents();
    const double longSelectedMs = longWindow.steadyPaint();

    out << QString::asprintf("paint, 30 short entries:      %8.3f ms\n", shortMs);
    out << QString::asprintf("paint, million, top:          %8.3f ms   ratio %.2f (goal <= 2)\n",
                             millionTopMs, millionTopMs / shortMs);
    out << QString::asprintf("paint, million, middle:       %8.3f ms   ratio %.2f (goal <= 2)\n",
                             millionMiddleMs, millionMiddleMs / shortMs);
    out << QString::asprintf("paint, one %.1f MB entry:     %8.3f ms   ratio %.2f (goal <= 2)\n",
                             longList.textView(0).size() / 1048576.0, longMs, longMs / shortMs);
    out << QString::asprintf("paint, it selected:           %8.3f ms   ratio %.2f (goal <= 2)\n",
                             longSelectedMs, longSelectedMs / shortMs);
    out << QString::asprintf("showing it, first paint:      %8.3f ms   (reads its bytes once)\n",
                             longFirstMs);
    const double worstPaint =
        qMax(qMax(millionTopMs, millionMiddleMs), qMax(longMs, longSelectedMs));

    const bool met = loadMs <= 1.5 * awkMs && goodMs + badMs <= 1.5 * awkMs &&
                     qMax(heapHeld, rssHeld) <= 2 * fileSize && worstPaint <= 2 * shortMs;
    out << (met ? "all goals met\n" : "GOAL MISSED\n");
    return met ? 0 : 1;
}
