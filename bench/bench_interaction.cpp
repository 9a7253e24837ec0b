// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// How long the window stops answering while the user works a million-line
// list. The real TForm1 is shown on the X display (run under xvfb-run), a
// 1,000,000-line file of 15-120-character addresses is loaded, and the list's
// actions are driven by real X events (xdotool). For each action the longest
// event-loop stall is printed: a thread posts a probe to the GUI thread every
// millisecond, and the longest wait of a probe is the stall. Beside it, the
// same actions on a bare QListView window of the same size with a
// QWebEngineView beside it (the fair anchor: the view changes how the window
// is drawn), and on one without it.
//
// Each row ends where the user sees the action done, as its name says: the
// load once the list has been painted with every line, each export once its
// file holds every line (once loaded, a third of the list is marked bad and a
// third could not be checked, as a run leaves it, so each of the three
// exports writes about a third of a million), a close once the window has
// left the screen, with the million, so marked, and with one line. The
// program deletes its window only after its event loop has ended, where no
// event waits to be handled; here the loop goes on, so the closed window's
// delete is measured apart and is not a goal. A list
// holding one 20 MB entry of several scripts: Next onto it, whose address is
// refused as over-long in the window's real error box, and a toggle of its
// mark; the process's first error box, which costs more than any after it,
// is shown and counted once before the first Next, apart from its rows.
// Last, the program as a process of its own: the time from the close request
// until the process has ended, the delete included. Goals: every action's
// stall at most 16 ms (median and max over the rounds); the load shows the
// list within 300 ms at its max. The machine is shared, so read the ratios to
// the anchors measured in the same run rather than the bare figures. The
// program's window is also measured idle, with nothing sent, four times a
// round: what the machine alone does to it.
//
// Three actions do work that a loaded machine can stretch past a frame
// whatever the program does, so each is measured beside its floor, in the
// program's window, in the same round: for an export, a click on a button of
// the benchmark's own whose handler looks once at every byte of the list
// where the list holds it, which any export must read, and moves the
// export's finished bytes into a new file a megabyte at a time through one
// buffer, as the program writes (the same without the copy, and with one
// write() of all the bytes, are shown too), each click made with the focus
// in the list, as the export's; for Next onto the 20 MB entry, a click whose
// handler looks at each byte once (memchr) and shows the same box. Such an
// action's goal is a frame, or 1.5 times its floor where that is more. The
// exports and their floors take turns three times a round, each right after
// the same bytes were written and removed. Each export's file is checked
// against the list's lines.
#include "app/start_up.h"
#include "app/unit1.h"
#include "app/web_browser.h"
#include "app/web_engine_arguments.h"
#include "app/window_prompts.h"
#include "linklist/link_file.h"
#include "linklist/link_list.h"
#include "linklist/packed_texts.h"
#include "runtime/prompts.h"
#include "support/x_display.h"

#include "loopback_listener.h"

#include <QApplication>
#include <QBitArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QMap>
#include <QMessageBox>
#include <QNetworkProxy>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace pelmik;

extern char **environ;

namespace
{

constexpr int Lines = 1'000'000;
// PELMIK_BENCH_ROUNDS asks for fewer or more rounds.
const int Rounds = qEnvironmentVariableIsSet("PELMIK_BENCH_ROUNDS")
                       ? qEnvironmentVariableIntValue("PELMIK_BENCH_ROUNDS")
                       : 5;
// Idle measures a round, each as long as an action's: with five rounds, a
// stall that the machine makes in one of twenty such spans shows.
constexpr int IdleSamples = 4;
// Each export, and each of its floors, is measured this many times a round.
constexpr int ExportTurns = 3;
constexpr double GoalMs = 16;
constexpr double LoadGoalMs = 300;

// ---------------------------------------------------------------- the files

QByteArray linkFile()
{
    QByteArray bytes;
    bytes.reserve(80 << 20);
    for (int i = 0; i < Lines; ++i) {
        const QByteArray host =
            "site" + QByteArray::number(qint64(i) * 7919 % 1000003) + ".example";
        // 15 to 120 characters after cleaning.
        const QByteArray path = QByteArray("/p").append(QByteArray((i * 37) % 96, 'a' + i % 26));
        switch (i % 4) {
        case 0:
            bytes.append("http://www.").append(host).append(path);
            break;
        case 1:
            bytes.append("www.").append(host).append(path);
            break;
        case 2:
            bytes.append(host).append(path);
            break;
        default:
            bytes.append("http://").append(host).append("/www.mirror").append(path);
            break;
        }
        bytes.append(i % 3 == 0 ? "\r\n" : "\n");
    }
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// ------------------------------------------------------- the loopback proxy

// Answers every request with a small page, on its own thread so that serving
// the browser view costs the GUI thread nothing. The views reach it as the
// application's HTTP proxy: no address leaves the machine.
class PageServer
{
public:
    PageServer() : m_listener(listenOnLoopback(&m_port, "page server"))
    {
        m_thread = std::thread([this] { serve(); });
    }
    ~PageServer()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }
    unsigned short port() const { return m_port; }

private:
    void serve()
    {
        static const QByteArray body = "<html><body style='background:#ffffe0'><h1>Local "
                                       "answer</h1><p>hghltd: example.com</p></body></html>";
        static const QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                                         "Content-Length: " +
                                         QByteArray::number(body.size()) + "\r\n\r\n" + body;
        std::vector<pollfd> fds{{m_listener, POLLIN, 0}};
        std::vector<QByteArray> heads{QByteArray()};
        while (!m_stop) {
            if (::poll(fds.data(), fds.size(), 100) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    fds.push_back({fd, POLLIN, 0});
                    heads.emplace_back();
                }
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                char buffer[65536];
                const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
                if (got <= 0) {
                    ::close(fds[i].fd);
                    fds.erase(fds.begin() + qsizetype(i));
                    heads.erase(heads.begin() + qsizetype(i));
                    --i;
                    continue;
                }
                heads[i].append(buffer, got);
                qsizetype end;
                while ((end = heads[i].indexOf("\r\n\r\n")) >= 0) {
                    heads[i].remove(0, end + 4);
                    if (::write(fds[i].fd, answer.constData(), size_t(answer.size())) < 0)
                        break;
                }
            }
        }
        for (size_t i = 1; i < fds.size(); ++i)
            ::close(fds[i].fd);
    }

    unsigned short m_port = 0;
    int m_listener;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// ------------------------------------------------------------ the stall probe

// Posts a probe to the GUI thread, waits for it to run, and starts the next one
// a millisecond later; the longest wait since reset() is the longest stall.
class StallProbe
{
public:
    StallProbe()
    {
        m_thread = std::thread([this] { run(); });
    }
    ~StallProbe()
    {
        m_stop = true;
        m_thread.join();
    }
    void reset() { m_worstNs = 0; }
    double worstMs() const { return m_worstNs / 1e6; }

private:
    static qint64 now()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void run()
    {
        while (!m_stop) {
            const qint64 posted = now();
            m_answered = false;
            QMetaObject::invokeMethod(
                qApp,
                [this, posted] {
                    const qint64 waited = now() - posted;
                    qint64 worst = m_worstNs;
                    while (waited > worst && !m_worstNs.compare_exchange_weak(worst, waited)) {
                    }
                    m_answered = true;
                },
                Qt::QueuedConnection);
            // Once the event loop has ended the last probe is never answered.
            while (!m_answered && !m_stop)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::atomic<qint64> m_worstNs{0};
    std::atomic<bool> m_answered{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// --------------------------------------------------------------- X input

// xdotool started with posix_spawn from the driving thread: no fork of a
// process holding a million entries, which would stall the GUI thread itself.
bool xdotool(const QStringList &args)
{
    std::vector<QByteArray> words{"xdotool"};
    for (const QString &a : args)
        words.push_back(a.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QStringList at(QPoint p)
{
    return {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())};
}

void click(QPoint p)
{
    if (!xdotool(at(p) << QStringLiteral("click") << QStringLiteral("1")))
        qFatal("xdotool click failed");
}

void key(const QString &name)
{
    if (!xdotool({QStringLiteral("key"), name}))
        qFatal("xdotool key failed");
}

void drag(QPoint from, int dy)
{
    QStringList args = at(from);
    args << QStringLiteral("mousedown") << QStringLiteral("1");
    for (int step = 1; step <= 4; ++step)
        args << QStringLiteral("sleep") << QStringLiteral("0.05")
             << at(from + QPoint(0, dy * step / 4));
    args << QStringLiteral("mouseup") << QStringLiteral("1");
    if (!xdotool(args))
        qFatal("xdotool drag failed");
}

// ------------------------------------------------------------- the floors

// The finished bytes of an export written as the program writes them: into
// a new file beside path, flushed to the disk and renamed over path, in
// writes of at most piece bytes: straight from where they lie, or each piece
// first copied into one buffer that every write reuses, as the program's
// lines are.
constexpr qsizetype ExportPiece = 1 << 20;

void writeInPieces(const QString &path, const QByteArray &bytes, qsizetype piece, bool copy = false)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray fresh = target + ".new";
    const int fd = ::open(fresh.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        qFatal("cannot open %s", fresh.constData());
    QByteArray buffer(copy ? piece : 0, Qt::Uninitialized);
    for (qsizetype done = 0; done < bytes.size();) {
        const qsizetype size = std::min(piece, bytes.size() - done);
        const char *from = bytes.constData() + done;
        if (copy)
            from = static_cast<const char *>(std::memcpy(buffer.data(), from, size_t(size)));
        if (::write(fd, from, size_t(size)) != size)
            qFatal("cannot write %s", fresh.constData());
        done += size;
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0 ||
        ::rename(fresh.constData(), target.constData()) != 0)
        qFatal("cannot put %s in place", qPrintable(path));
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// ------------------------------------------------ running on the GUI thread

template <typename F> auto onGui(F work)
{
    using R = decltype(work());
    if constexpr (std::is_void_v<R>) {
        QMetaObject::invokeMethod(qApp, work, Qt::BlockingQueuedConnection);
    } else {
        R result{};
        QMetaObject::invokeMethod(qApp, work, Qt::BlockingQueuedConnection, &result);
        return result;
    }
}

void waitFor(const std::function<bool()> &done, const char *what, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!onGui(done)) {
        if (timer.elapsed() > timeoutMs) {
            const QString focus = onGui([] {
                QWidget *f = QApplication::focusWidget();
                return f ? QString::fromLatin1(f->window()->metaObject()->className()) + ' ' +
                               QString::fromLatin1(f->metaObject()->className()) + ' ' +
                               f->objectName()
                         : QStringLiteral("none");
            });
            qFatal("timed out waiting for %s (focus: %s)", what, qPrintable(focus));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// ----------------------------------------------------------- the windows

// The program's prompts, the file dialogs answered at once (they are not
// measured); an error is shown in the window's real error box, which the
// driver closes.
class ReadyPrompts : public Prompts
{
public:
    QString openName, saveName;
    QStringList errors;
    std::unique_ptr<WindowPrompts> boxes;
    void showError(const QString &message) override
    {
        errors << message;
        if (boxes)
            boxes->showError(message);
    }
    void showInfo(const QString &) override {}
    std::optional<QString> openFileName(const QString &, const QStringList &) override
    {
        return openName;
    }
    std::optional<QString> saveFileName(const QString &) override { return saveName; }
    bool confirmClose(int) override { return true; }
    bool confirmDiscard(int, bool) override { return true; }
};

// The anchor's model: a QStringListModel with a check box on each line,
// clear, ticked or partly checked.
class CheckedStrings : public QStringListModel
{
public:
    QBitArray marks, unjudged;
    void load(const QStringList &lines)
    {
        marks = QBitArray(lines.size());
        unjudged = QBitArray(lines.size());
        setStringList(lines);
    }
    bool isIn(int row, ExportKind kind) const
    {
        switch (kind) {
        case ExportKind::Good:
            return !marks.testBit(row) && !unjudged.testBit(row);
        case ExportKind::Bad:
            return marks.testBit(row);
        case ExportKind::Unjudged:
            return unjudged.testBit(row);
        }
        return false;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::CheckStateRole)
            return unjudged.testBit(index.row()) ? Qt::PartiallyChecked
                   : marks.testBit(index.row())  ? Qt::Checked
                                                 : Qt::Unchecked;
        return QStringListModel::data(index, role);
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::CheckStateRole)
            return QStringListModel::setData(index, value, role);
        marks.setBit(index.row(), value.toInt() == Qt::Checked);
        unjudged.clearBit(index.row());
        emit dataChanged(index, index, {role});
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
               Qt::ItemNeverHasChildren;
        Q_UNUSED(index);
    }
};

// What the driver needs of a window, the program's or an anchor.
struct Window {
    QWidget *top = nullptr;
    QListView *list = nullptr;
    QAbstractItemModel *model = nullptr;
    QPushButton *load = nullptr, *start = nullptr, *next = nullptr;
    QMap<ExportKind, QPushButton *> exports;
    std::function<bool(int)> marked;
    std::function<int()> count;
    std::function<void(const QString &)> setOpenName;
    std::function<void(const QString &)> setSaveName;
    std::function<bool()> viewReady = [] { return true; };
    // Marks a third of the entries bad and a third "could not be checked",
    // as a run leaves them: every third entry from the third in the third
    // state, and every second of the others bad.
    std::function<void()> markThirds;
    // What the export of that kind writes.
    std::function<QByteArray(ExportKind)> exportContent;
    // The program's window only: a button of the benchmark's own whose click
    // runs floorWork, the least any way of doing an action must do.
    QPushButton *floor = nullptr;
    std::shared_ptr<std::function<void()>> floorWork;
    // Shows an error in the window's real error box, past the prompts' count.
    std::function<void(const QString &)> showBox;
    std::function<QString()> lastError;
    std::function<QByteArrayView(int)> entry;
    // Every entry's bytes where the list holds them, one after another: the
    // memory an export reads, in the state it reads it.
    std::function<QByteArrayView()> listBytes;
};

// Counts the close events a window is sent and tells when it is hidden;
// it goes with the window.
class CloseWatch : public QObject
{
public:
    CloseWatch(QWidget *window, std::atomic<int> &closeEvents, std::atomic<bool> &hidden)
        : QObject(window), m_closeEvents(closeEvents), m_hidden(hidden)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            ++m_closeEvents;
        else if (event->type() == QEvent::Hide)
            m_hidden = true;
        return false;
    }

private:
    std::atomic<int> &m_closeEvents;
    std::atomic<bool> &m_hidden;
};

// Notes that the list's viewport has been painted while the list held the
// whole file: from then on the user sees the loaded list.
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget *viewport, std::function<bool()> loaded)
        : QObject(viewport), m_loaded(std::move(loaded))
    {
        viewport->installEventFilter(this);
    }
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_loaded())
            painted = true;
        return false;
    }

private:
    std::function<bool()> m_loaded;
};

// A bare QListView on a window of the program's size, optionally with a
// QWebEngineView where the program has its browser view, and buttons where
// the program has its load, Next and export buttons.
class AnchorWindow : public QWidget
{
public:
    explicit AnchorWindow(bool withView)
    {
        resize(1080, 737);
        m_list = new QListView(this);
        m_list->setGeometry(8, 8, 257, 433);
        m_list->setUniformItemSizes(true);
        m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_list->setModel(&m_model);
        const auto button = [this](const char *text, QRect r) {
            auto *b = new QPushButton(QLatin1String(text), this);
            b->setGeometry(r);
            return b;
        };
        m_load = button("Load", {22, 472, 97, 25});
        m_next = button("Next", {472, 344, 75, 25});
        m_good = button("Good", {32, 504, 193, 25});
        m_bad = button("Bad", {32, 536, 193, 25});
        m_unjudged = button("Unchecked", {32, 568, 193, 25});
        connect(m_load, &QPushButton::clicked, this, [this] { load(); });
        connect(m_next, &QPushButton::clicked, this, [this] {
            m_list->setCurrentIndex(m_model.index(m_list->currentIndex().row() + 1));
        });
        connect(m_good, &QPushButton::clicked, this, [this] { save(ExportKind::Good); });
        connect(m_bad, &QPushButton::clicked, this, [this] { save(ExportKind::Bad); });
        connect(m_unjudged, &QPushButton::clicked, this, [this] { save(ExportKind::Unjudged); });
        if (withView) {
            m_profile = new QWebEngineProfile(this);
            m_view = new QWebEngineView(this);
            m_view->setPage(new QWebEnginePage(m_profile, m_view));
            m_view->setGeometry(280, 40, 761, 297);
            connect(m_view, &QWebEngineView::loadFinished, this, [this] { m_loaded = true; });
            m_view->load(QUrl(QStringLiteral("http://anchor.example/")));
        }
    }
    ~AnchorWindow() override { delete m_view; }

    Window window()
    {
        Window w;
        w.top = this;
        w.list = m_list;
        w.model = &m_model;
        w.load = m_load;
        w.next = m_next;
        w.exports = {{ExportKind::Good, m_good},
                     {ExportKind::Bad, m_bad},
                     {ExportKind::Unjudged, m_unjudged}};
        w.marked = [this](int row) { return m_model.marks.testBit(row); };
        w.count = [this] { return m_model.rowCount(); };
        w.setOpenName = [this](const QString &n) { m_openName = n; };
        w.setSaveName = [this](const QString &n) { m_saveName = n; };
        if (m_view)
            w.viewReady = [this] { return m_loaded; };
        w.markThirds = [this] {
            for (int row = 0; row < m_model.rowCount(); ++row) {
                if (row % 3 == 2)
                    m_model.unjudged.setBit(row);
                else if (row % 2 == 1)
                    m_model.marks.setBit(row);
            }
            emit m_model.dataChanged(m_model.index(0), m_model.index(m_model.rowCount() - 1),
                                     {Qt::CheckStateRole});
        };
        w.exportContent = [this](ExportKind kind) { return exportBytes(kind); };
        return w;
    }

private:
    void load()
    {
        QFile file(m_openName);
        if (!file.open(QIODevice::ReadOnly))
            return;
        QStringList lines;
        for (QByteArray line : file.readAll().split('\n')) {
            line.replace('\r', "");
            if (line.size() >= 4)
                lines << QString::fromLatin1(line.replace("www.", "").replace("http://", ""));
        }
        m_model.load(lines);
    }
    QByteArray exportBytes(ExportKind kind) const
    {
        const QStringList lines = m_model.stringList();
        QByteArray bytes;
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (m_model.isIn(int(i), kind))
                bytes.append("http://").append(lines[i].toLatin1()).append("\r\n");
        return bytes;
    }
    void save(ExportKind kind)
    {
        QFile file(m_saveName);
        if (file.open(QIODevice::WriteOnly))
            file.write(exportBytes(kind));
    }

    CheckedStrings m_model;
    QListView *m_list;
    QPushButton *m_load, *m_next, *m_good, *m_bad, *m_unjudged;
    QWebEngineProfile *m_profile = nullptr;
    QWebEngineView *m_view = nullptr;
    bool m_loaded = false;
    QString m_openName, m_saveName;
};

Window programWindow(ReadyPrompts &prompts)
{
    auto *form = new TForm1(&prompts);
    Window w;
    w.top = form;
    // The window keeps its controls to itself; they are found by their names.
    const auto button = [form](const char *name) {
        return form->findChild<QPushButton *>(QLatin1String(name));
    };
    w.list = form->findChild<QListView *>(QStringLiteral("CheckListBox1"));
    w.model = &form->links();
    w.load = button("BitBtn1");
    w.start = button("Button2");
    w.next = button("Button1");
    w.exports = {{ExportKind::Good, button("Button5")},
                 {ExportKind::Bad, button("Button6")},
                 {ExportKind::Unjudged, button("Button10")}};
    w.marked = [form](int row) { return form->links().isBad(row); };
    w.count = [form] { return form->links().count(); };
    w.setOpenName = [&prompts](const QString &n) { prompts.openName = n; };
    w.setSaveName = [&prompts](const QString &n) { prompts.saveName = n; };
    w.markThirds = [form] {
        LinkList &links = form->links();
        for (int row = 0; row < links.count(); ++row) {
            if (row % 3 == 2)
                links.setUnjudged(row);
            else if (row % 2 == 1)
                links.setBad(row);
        }
    };
    // "http://", the entry and CR LF a line.
    w.exportContent = [form](ExportKind kind) {
        const LinkList &links = form->links();
        QByteArray bytes;
        for (int row = 0; row < links.count(); ++row) {
            const bool in = kind == ExportKind::Bad ? links.isBad(row)
                            : kind == ExportKind::Unjudged
                                ? links.isUnjudged(row)
                                : !links.isBad(row) && !links.isUnjudged(row);
            if (in)
                bytes.append("http://").append(links.textView(row)).append("\r\n");
        }
        return bytes;
    };
    prompts.boxes = std::make_unique<WindowPrompts>(form);
    // Below the advert, where the window has nothing.
    w.floor = new QPushButton(QStringLiteral("floor"), form);
    w.floor->setGeometry(760, 700, 193, 25);
    w.floorWork = std::make_shared<std::function<void()>>();
    QObject::connect(w.floor, &QPushButton::clicked, form, [work = w.floorWork] { (*work)(); });
    w.showBox = [&prompts](const QString &message) { prompts.boxes->showError(message); };
    w.lastError = [&prompts] { return prompts.errors.value(prompts.errors.size() - 1); };
    w.entry = [form](int row) { return form->links().textView(row); };
    w.listBytes = [form] {
        const PackedTexts &texts = form->links().texts();
        return QByteArrayView(texts.constBytes(),
                              texts.isEmpty() ? 0 : texts.ends()[texts.count() - 1]);
    };
    return w;
}

// --------------------------------------------------------------- the driver

QPoint centreOf(QWidget *w)
{
    return w->mapToGlobal(w->rect().center());
}

QPoint rowPoint(const Window &w, int row, bool checkBox)
{
    const QRect r = w.list->visualRect(w.model->index(row, 0));
    QStyleOptionViewItem option;
    option.initFrom(w.list);
    option.rect = r;
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("x");
    const QRect box =
        w.list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, w.list);
    // Long rows are wider than the list: the text is clicked near its start.
    const QPoint inside = checkBox ? box.center() : QPoint(60, r.center().y());
    return w.list->viewport()->mapToGlobal(inside);
}

QPoint thumbPoint(QScrollBar *bar)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.subControls = QStyle::SC_All;
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                     QStyle::SC_ScrollBarSlider, bar);
    return bar->mapToGlobal(thumb.center());
}

using Results = QMap<QString, QList<double>>; // action -> stall of each round

// As the export's button names its entries; in the order of ExportKind.
QString kindName(ExportKind kind)
{
    static const char *const names[] = {"good", "bad", "unchecked"};
    return QLatin1String(names[int(kind)]);
}

QString exportRow(ExportKind kind)
{
    return QStringLiteral("export %1 1M, a third each").arg(kindName(kind));
}

class Driver
{
public:
    Driver(StallProbe &probe, const QString &dir, const QString &oneLineFile)
        : m_probe(probe), m_dir(dir), m_oneLineFile(oneLineFile)
    {
    }

    // One round on one window: every action, each measured on its own.
    void round(const std::function<Window()> &make, Results &results, bool longEntry,
               const QString &millionFile, const QString &longFile)
    {
        std::atomic<bool> gone{false};
        const Window w = open(make, gone);

        onGui([&] { w.setOpenName(millionFile); });
        PaintWatch *watch = onGui([&] {
            return new PaintWatch(w.list->viewport(), [&w] { return w.count() == Lines; });
        });
        measure(
            results, QStringLiteral("load 1M, click to list painted"),
            [&] { click(onGui([&] { return centreOf(w.load); })); },
            [&] { return w.count() == Lines && watch->painted; });
        // From here on the list holds all three marks, as a finished run
        // leaves it.
        onGui([&] { w.markThirds(); });
        if (w.start) {
            // The browser view shows a page from here on, as it does in use.
            measure(
                results, QStringLiteral("Start, first page (once)"),
                [&] { click(onGui([&] { return centreOf(w.start); })); },
                [&] { return w.list->currentIndex().row() == 0; });
        }

        // Select a row in the middle of the visible ones, focus in the list.
        const int middle = 16;
        measure(
            results, QStringLiteral("click a row in the middle"),
            [&] { click(onGui([&] { return rowPoint(w, middle, false); })); },
            [&] { return w.list->currentIndex().row() == middle && w.list->hasFocus(); });
        measure(
            results, QStringLiteral("toggle a mark (Space)"), [&] { key(QStringLiteral("space")); },
            [&] { return w.marked(middle); });
        measure(
            results, QStringLiteral("toggle a mark (click its box)"),
            [&] { click(onGui([&] { return rowPoint(w, middle + 2, true); })); },
            [&] { return w.marked(middle + 2); });
        const int before = onGui([&] { return w.list->currentIndex().row(); });
        measure(
            results, QStringLiteral("PageDown"), [&] { key(QStringLiteral("Next")); },
            [&] { return w.list->currentIndex().row() > before; });
        const int here = onGui([&] { return w.list->currentIndex().row(); });
        measure(
            results, QStringLiteral("Next (window side)"),
            [&] { click(onGui([&] { return centreOf(w.next); })); },
            [&] { return w.list->currentIndex().row() == here + 1; });
        const int value = onGui([&] { return w.list->verticalScrollBar()->value(); });
        measure(
            results, QStringLiteral("drag the scroll thumb"),
            [&] { drag(onGui([&] { return thumbPoint(w.list->verticalScrollBar()); }), 120); },
            [&] { return w.list->verticalScrollBar()->value() > value + 1000; });

        // What the machine alone does to the window: the same measure with
        // nothing sent, a few times a round, so that a single odd round of
        // an action can be set against it.
        if (w.floor) {
            for (int i = 0; i < IdleSamples; ++i)
                measure(
                    results, QStringLiteral("nothing sent, the window idle"), [] {},
                    [] { return true; });
        }

        // Each export writes about a third of a million lines, and is done
        // once the file holds every one of them.
        for (const ExportKind exportKind :
             {ExportKind::Good, ExportKind::Bad, ExportKind::Unjudged}) {
            const QByteArray content = onGui([&] { return w.exportContent(exportKind); });
            if (content.size() < 8 * Lines / 3)
                qFatal("a third of the list is not in each state");
            const QString kind = kindName(exportKind);
            const QString path = m_dir + '/' + kind + QStringLiteral(".txt");
            onGui([&] { w.setSaveName(path); });
            // A few turns a round, the export and then its floors, so that
            // a moment when the machine is slower or faster than usual
            // lands on one sample of a row and not on its median.
            for (int turn = 0; turn < ExportTurns; ++turn) {
                focusTheList(w);
                warmUp(path, content);
                measure(
                    results, exportRow(exportKind),
                    [&] { click(onGui([&] { return centreOf(w.exports[exportKind]); })); },
                    [&] { return QFileInfo(path).size() == content.size(); });
                if (w.floor && readAll(path) != content)
                    qFatal("the %s export is not the list's %s lines", qPrintable(kind),
                           qPrintable(kind));
                // Each export makes a new file, as each floor does.
                QFile::remove(path);
                if (w.floor)
                    exportFloors(results, kind, w, content, path);
            }
        }
        if (longEntry) {
            onGui([&] { w.setOpenName(longFile); });
            measure(
                results, QStringLiteral("20 MB entry: load"),
                [&] { click(onGui([&] { return centreOf(w.load); })); },
                [&] { return w.count() == 1; });
            // The address is refused as over-long: the window's error box.
            const auto refusalBox = [] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                return box && box->isVisible() &&
                               box->text().contains(QLatin1String("characters long"))
                           ? box
                           : nullptr;
            };
            // The process's first error box costs several milliseconds more
            // than any after it, whatever shows it: counted on its own, or
            // the first round's Next would carry it and its floor not.
            if (w.floor && !m_boxShown) {
                m_boxShown = true;
                onGui([&] {
                    *w.floorWork = [show = w.showBox] {
                        show(QStringLiteral("The address is 9 characters long; a first box"));
                    };
                });
                measure(
                    results, QStringLiteral("the first error box (once)"),
                    [&] { click(onGui([&] { return centreOf(w.floor); })); },
                    [&] { return bool(refusalBox()); });
                onGui([&] { refusalBox()->button(QMessageBox::Ok)->click(); });
                waitFor([] { return !QApplication::activeModalWidget(); },
                        "the first box to close");
            }
            measure(
                results, QStringLiteral("20 MB entry: Next to refusal box shown"),
                [&] { click(onGui([&] { return centreOf(w.next); })); },
                [&] { return w.list->currentIndex().row() == 0 && refusalBox(); });
            const auto closeBox = [&] {
                onGui([&] { refusalBox()->button(QMessageBox::Ok)->click(); });
                waitFor([] { return !QApplication::activeModalWidget(); },
                        "the refusal box to close");
            };
            closeBox();
            if (w.floor) {
                // The least a refusal of this entry costs: one look at each
                // of its bytes, then the same box.
                onGui([&] {
                    *w.floorWork = [entry = w.entry(0), message = w.lastError(), show = w.showBox] {
                        if (!std::memchr(entry.data(), '\x01', size_t(entry.size())))
                            show(message);
                    };
                });
                measure(
                    results, QStringLiteral("floor: click, memchr() 20 MB, the same box"),
                    [&] { click(onGui([&] { return centreOf(w.floor); })); },
                    [&] { return bool(refusalBox()); });
                closeBox();
            }
            // A click on the box: Space would press Next, which has the focus.
            measure(
                results, QStringLiteral("20 MB entry: toggle (click its box)"),
                [&] { click(onGui([&] { return rowPoint(w, 0, true); })); },
                [&] { return w.marked(0); });
            onGui([&] { w.setOpenName(millionFile); });
            click(onGui([&] { return centreOf(w.load); }));
            waitFor([&] { return w.count() == Lines; }, "the million lines again");
            onGui([&] { w.markThirds(); });
        }

        closeWindow(results, QStringLiteral("1M loaded"), w, gone);

        if (w.floor) {
            // The same window with one line, its page shown as the million's
            // was: what closing costs without the list.
            std::atomic<bool> oneGone{false};
            const Window f = open(make, oneGone);
            onGui([&] { f.setOpenName(m_oneLineFile); });
            click(onGui([&] { return centreOf(f.load); }));
            waitFor([&] { return f.count() == 1; }, "the one line");
            click(onGui([&] { return centreOf(f.start); }));
            waitFor([&] { return f.list->currentIndex().row() == 0; }, "the one line's page");
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            closeWindow(results, QStringLiteral("one line"), f, oneGone);
        }
    }

private:
    // Makes, shows and focuses a window; gone is set once it is destroyed.
    Window open(const std::function<Window()> &make, std::atomic<bool> &gone)
    {
        const Window w = onGui([&] {
            Window made = make();
            made.top->move(0, 0);
            made.top->show();
            return made;
        });
        onGui([&] { QObject::connect(w.top, &QObject::destroyed, [&gone] { gone = true; }); });
        waitFor([&] { return w.top->isVisible() && w.viewReady(); }, "the window");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (!xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                      QString::number(onGui([&] { return quint32(w.top->winId()); }))}))
            qFatal("cannot focus the window");
        return w;
    }

    // The window manager's close request, until the window has left the
    // screen, where the user sees the program gone; then the closed window's
    // delete, until it is destroyed. The program deletes its window after its
    // event loop has ended (the window's close ends it), so nothing waits on
    // that delete there; a round goes on with another window, so it is
    // measured on its own.
    void closeWindow(Results &results, const QString &what, const Window &w,
                     std::atomic<bool> &gone)
    {
        const QString action = "close with " + what + ", to window hidden";
        const quint32 id = onGui([&] { return quint32(w.top->winId()); });
        // Whether the window saw a close event: tells a request that never
        // reached it from one that it refused.
        std::atomic<int> closeEvents{0};
        std::atomic<bool> hidden{false};
        onGui([&] { new CloseWatch(w.top, closeEvents, hidden); });
        QElapsedTimer closing;
        measure(
            results, action,
            [&] {
                closing.start();
                XDisplay::requestClose(id);
            },
            [&] {
                // A window that does not answer WM_DELETE_WINDOW is
                // closed as Qt closes it on that message; said on stderr.
                if (!hidden && closing.isValid() && closing.elapsed() > 2000) {
                    fprintf(stderr,
                            "%s, %s: WM_DELETE_WINDOW not answered (%d close events); "
                            "closing directly\n",
                            qPrintable(action), w.floor ? "Pelmik" : "an anchor", int(closeEvents));
                    closing.invalidate();
                    QMetaObject::invokeMethod(w.top, &QWidget::close, Qt::QueuedConnection);
                }
                return bool(hidden);
            });
        measure(
            results, "the closed window deleted, " + what,
            [&] {
                QMetaObject::invokeMethod(
                    w.top, [top = w.top] { delete top; }, Qt::QueuedConnection);
            },
            [&] { return bool(gone); });
    }

    // What an export costs at the least: a click on the benchmark's button,
    // whose handler looks once at every byte of the list where it lies
    // (memchr), which an export must read to find its lines, and moves the
    // export's finished bytes a megabyte at a time into one buffer with
    // memcpy and writes it, as the program writes them. Any export must
    // put every byte of its file into memory before the kernel copies it
    // out: the program's lines are built there, which a straight copy of
    // the finished bytes does at the least cost. (Writing each line from
    // where the list holds it, with writev(), was several times slower.)
    // For the record, the same without the copy, as if the export's bytes
    // lay ready, and one write() of all of them.
    void exportFloors(Results &results, const QString &kind, const Window &w,
                      const QByteArray &bytes, const QString &path)
    {
        const QString floorPath = path + QStringLiteral(".floor");
        const QByteArrayView list = onGui([&] { return w.listBytes(); });
        struct Floor {
            QString action;
            bool copy;
            qsizetype piece;
        };
        const Floor floors[] = {
            {"floor: click, read the list, copy and write the " + kind + " export by the MB", true,
             ExportPiece},
            {"floor: click, read the list, write the " + kind + " export by the MB", false,
             ExportPiece},
            {"floor: click, read the list, write() the " + kind + " export at once", false,
             bytes.size()},
        };
        for (const Floor &floor : floors) {
            focusTheList(w);
            warmUp(floorPath, bytes);
            onGui([&] {
                *w.floorWork = [bytes, path = floorPath, list, floor] {
                    if (!std::memchr(list.data(), '\x01', size_t(list.size())))
                        writeInPieces(path, bytes, floor.piece, floor.copy);
                };
            });
            measure(
                results, floor.action, [&] { click(onGui([&] { return centreOf(w.floor); })); },
                [&] { return QFileInfo(floorPath).size() == bytes.size(); });
            QFile::remove(floorPath);
        }
    }

    // Each export, and each of its floors, starts from the same machine: the
    // same bytes written just before, by the megabyte, into a file that is
    // then removed, and everything on disk. On some virtual machines, memory
    // freed and left alone for a couple of seconds goes back to the host,
    // which then hands it out again slowly and unevenly; a write into it
    // took from one to five times its usual time. The first time the kernel
    // reads a buffer this size costs several times the write as well, and
    // the export sends every megabyte through one buffer the kernel has read
    // before. The kernel slows a write down behind a backlog of others.
    static void warmUp(const QString &path, const QByteArray &bytes)
    {
        const QString warm = path + QStringLiteral(".warm");
        writeInPieces(warm, bytes, ExportPiece);
        QFile::remove(warm);
        ::sync();
    }

    // The user marks in the list, then clicks a button: the click takes the
    // focus from the list, which paints its focus line again. Each export
    // and each floor starts there.
    static void focusTheList(const Window &w)
    {
        onGui([&] { w.list->setFocus(Qt::OtherFocusReason); });
    }

    // The stall from just before the event is sent until the window has been
    // quiet for a while after the action is done.
    void measure(Results &results, const QString &action, const std::function<void()> &send,
                 const std::function<bool()> &done)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        m_probe.reset();
        send();
        waitFor(done, qPrintable(action));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        results[action] << m_probe.worstMs();
    }

    StallProbe &m_probe;
    bool m_boxShown = false;
    QString m_dir;
    QString m_oneLineFile;
};

// The program as a process of its own, with the million lines loaded: the
// time from the window manager's close request until the process has ended,
// each round. A process that does not end, or ends with an error, stops the
// benchmark.
QList<double> closeToProcessEnd(const QString &millionFile)
{
    QList<double> times;
    for (int round = 0; round < Rounds; ++round) {
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--loaded-program"), millionFile});
        const QDeadlineTimer loading(120000);
        while (!program.canReadLine() && !loading.hasExpired() &&
               program.state() != QProcess::NotRunning)
            program.waitForReadyRead(1000);
        const QList<QByteArray> said = program.readLine().trimmed().split(' ');
        if (said.size() != 2 || said[1].toInt() != Lines)
            qFatal("the program did not say it had loaded the list");
        const quint32 window = said[0].toUInt();
        // Time for the list to be painted and the window to settle.
        QThread::msleep(1000);
        QElapsedTimer clock;
        clock.start();
        // Made again should the program still run after 3 s, as a user
        // would click the close button again; said on stderr.
        const QDeadlineTimer deadline(30000);
        int requests = 0;
        do {
            if (!XDisplay::requestClose(window))
                qFatal("cannot send the close request");
            if (++requests == 2)
                fprintf(stderr, "the program's close request made again after 3 s\n");
        } while (!program.waitForFinished(3000) && !deadline.hasExpired());
        const double ms = clock.nsecsElapsed() / 1e6;
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
            qFatal("the program did not end within 30 s of the close request");
        }
        if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0)
            qFatal("the program ended with exit code %d", program.exitCode());
        times << ms;
    }
    return times;
}

// The other side of closeToProcessEnd(): the program as it starts, the list
// loaded through "Загрузить URLs", then the window's id and the list's length
// on stdout.
int loadedProgram(char *argv0, const QString &millionFile)
{
    char *args[] = {argv0, nullptr};
    int argc = 1;
    drawBrowserViewInSoftware();
    WebEngineArguments arguments(argc, args);
    QApplication app(arguments.argc(), arguments.argv());
    installFontSubstitutes();
    ReadyPrompts prompts;
    prompts.openName = millionFile;
    return runApplication(app, [&prompts] {
        auto form = std::make_unique<TForm1>(&prompts);
        TForm1 *shown = form.get();
        QTimer::singleShot(0, shown, [shown] {
            shown->BitBtn1Click();
            printf("%u %d\n", quint32(shown->winId()), shown->links().count());
            fflush(stdout);
        });
        return form;
    });
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty()    ? 0
           : v.size() % 2 ? v[v.size() / 2]
                          : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double maximum(const QList<double> &v)
{
    return v.isEmpty() ? 0 : *std::max_element(v.begin(), v.end());
}

} // namespace

int main(int argc, char **argv)
{
    // Real X events need the real X display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qFatal("no X display: run under xvfb-run");
    if (argc == 3 && qstrcmp(argv[1], "--loaded-program") == 0)
        return loadedProgram(argv[0], QString::fromLocal8Bit(argv[2]));
    // As the program starts; the anchors' views are drawn the same way.
    drawBrowserViewInSoftware();
    WebEngineArguments arguments(argc, argv);
    QApplication app(arguments.argc(), arguments.argv());
    app.setQuitOnLastWindowClosed(false);
    installFontSubstitutes();
    QTextStream out(stdout);

    PageServer server;
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), server.port()));

    QTemporaryDir dir;
    if (!dir.isValid())
        qFatal("no temporary directory");
    const QString million = dir.filePath(QStringLiteral("links.txt"));
    const QString longOne = dir.filePath(QStringLiteral("long.txt"));
    const QString oneLine = dir.filePath(QStringLiteral("one.txt"));
    {
        const QByteArray bytes = linkFile();
        writeFile(million, bytes);
        out << "link file: " << Lines << " lines, " << bytes.size() << " bytes\n";
        // A CR-only file: one entry of 20 MB once the CRs are dropped, in
        // several scripts, so that it is read, judged and shown as UTF-8.
        const QByteArray piece = "a.example/страница-σελίδα-页面-صفحة-עמוד/\r";
        writeFile(longOne, piece.repeated((20 << 20) / (piece.size() - 1)));
        writeFile(oneLine, "a.example\n");
    }
    out.flush();

    Results program, fair, bare;
    StallProbe probe;
    ReadyPrompts prompts;
    std::thread driving([&] {
        Driver driver(probe, dir.path(), oneLine);
        for (int round = 0; round < Rounds; ++round) {
            driver.round([&] { return programWindow(prompts); }, program, true, million, longOne);
            driver.round([] { return (new AnchorWindow(true))->window(); }, fair, false, million,
                         longOne);
            driver.round([] { return (new AnchorWindow(false))->window(); }, bare, false, million,
                         longOne);
            fprintf(stderr, "round %d done\n", round + 1);
        }
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    driving.join();
    const QList<double> closed = closeToProcessEnd(million);

    const bool refused =
        std::all_of(prompts.errors.cbegin(), prompts.errors.cend(),
                    [](const QString &e) { return e.contains("characters long"); });
    out << QString::asprintf("%d rounds; longest event-loop stall in ms, median (max)\n", Rounds);
    out << QString::asprintf("%-44s %16s %18s %16s %6s %s\n", "action", "Pelmik",
                             "QListView+WebView", "bare QListView", "ratio", "goal");
    bool met = refused && prompts.errors.size() == Rounds;
    const QList<ExportKind> kinds = {ExportKind::Good, ExportKind::Bad, ExportKind::Unjudged};
    QStringList order = {"load 1M, click to list painted",
                         "toggle a mark (Space)",
                         "toggle a mark (click its box)",
                         "PageDown",
                         "Next (window side)",
                         "click a row in the middle",
                         "drag the scroll thumb",
                         "nothing sent, the window idle"};
    for (const ExportKind kind : kinds)
        order << exportRow(kind);
    order << QStringList{"close with 1M loaded, to window hidden",
                         "close with one line, to window hidden",
                         "the closed window deleted, 1M loaded",
                         "the closed window deleted, one line",
                         "20 MB entry: load",
                         "20 MB entry: Next to refusal box shown",
                         "20 MB entry: toggle (click its box)",
                         "Start, first page (once)",
                         "the first error box (once)"};
    // Rows whose goal a loaded machine can put out of reach, each with the
    // least that any way of doing it costs, measured in the same round; for
    // the record, the exports against floors without the copy, as if their
    // bytes lay ready, written by the megabyte and in one write().
    QMap<QString, QString> floorOf = {
        {"20 MB entry: Next to refusal box shown", "floor: click, memchr() 20 MB, the same box"}};
    QMultiMap<QString, QString> records;
    for (const ExportKind kind : kinds) {
        const QString row = exportRow(kind), name = kindName(kind);
        floorOf.insert(row, "floor: click, read the list, copy and write the " + name +
                                " export by the MB");
        records.insert(row, "floor: click, read the list, write() the " + name + " export at once");
        records.insert(row, "floor: click, read the list, write the " + name + " export by the MB");
    }
    const auto cell = [](const QList<double> &v) {
        return v.isEmpty() ? QStringLiteral("-")
                           : QString::asprintf("%.1f (%.1f)", median(v), maximum(v));
    };
    const auto row = [&](const QString &action, const QString &ratio, const QString &goal,
                         const QString &indent = QString()) {
        out << QString::asprintf("%-44s %16s %18s %16s %6s %s\n", qPrintable(indent + action),
                                 qPrintable(cell(program[action])), qPrintable(cell(fair[action])),
                                 qPrintable(cell(bare[action])), qPrintable(ratio),
                                 qPrintable(goal));
    };
    for (const QString &action : order) {
        const QList<double> &p = program[action];
        const bool isLoad = action.startsWith(QLatin1String("load 1M"));
        const bool informational = action.contains(QLatin1String("(once)")) ||
                                   action.startsWith(QLatin1String("nothing sent")) ||
                                   action.startsWith(QLatin1String("the closed window")) ||
                                   action == QLatin1String("20 MB entry: load");
        const QString ratio = fair[action].isEmpty()
                                  ? QStringLiteral("-")
                                  : QString::asprintf("%.2f", median(p) / median(fair[action]));
        if (informational) {
            row(action, ratio, QStringLiteral("(not a goal)"));
            if (action.startsWith(QLatin1String("nothing sent"))) {
                QStringList spans;
                for (const double ms : p)
                    spans << QString::asprintf("%.1f", ms);
                out << "    span by span: " << spans.join(QLatin1Char(' ')) << "\n";
            }
            continue;
        }
        const double goal = isLoad ? LoadGoalMs : GoalMs;
        if (!floorOf.contains(action)) {
            const bool ok = maximum(p) <= goal;
            met = met && ok;
            row(action, ratio, QString::asprintf("<= %.0f ms %s", goal, ok ? "met" : "MISSED"));
            continue;
        }
        // A frame, or where the floor measured beside it puts a frame out of
        // reach, 1.5 times the floor: the median against the floor's median
        // and the max against the floor's max, both from the same rounds.
        const QList<double> &f = program[floorOf[action]];
        const double medianRatio = median(p) / median(f), maxRatio = maximum(p) / maximum(f);
        const bool ok = !f.isEmpty() && median(p) <= std::max(goal, 1.5 * median(f)) &&
                        maximum(p) <= std::max(goal, 1.5 * maximum(f));
        met = met && ok;
        row(action, ratio,
            QString::asprintf("<= %.0f ms or 1.5x floor %s (%.2fx, max %.2fx)", goal,
                              ok ? "met" : "MISSED", medianRatio, maxRatio));
        row(floorOf[action], QStringLiteral("-"), QStringLiteral("(floor)"), QStringLiteral("  "));
        for (const QString &record : records.values(action))
            row(record, QStringLiteral("-"),
                QString::asprintf("(for the record: the export takes %.2fx it)",
                                  median(p) / median(program[record])),
                QStringLiteral("  "));
        // Sample by sample, the action over its floor: a machine that slows
        // one of them down for a moment shows as one odd pair.
        QStringList pairs;
        for (qsizetype i = 0; i < std::min(p.size(), f.size()); ++i)
            pairs << QString::asprintf("%.1f/%.1f", p[i], f[i]);
        out << "    sample by sample, the action/its floor: " << pairs.join(QLatin1Char(' '))
            << "\n";
    }
    // Not a stall: the whole time the user waits for the program to go.
    out << QString::asprintf("%-40s %18s   (ms from the close request; not a goal)\n",
                             "close with 1M loaded, to process ended", qPrintable(cell(closed)));
    if (!refused || prompts.errors.size() != Rounds)
        out << "WARNING: the 20 MB entry's Next did not end in exactly one refusal a round: "
            << prompts.errors.join(QStringLiteral(" | ")) << "\n";
    out << (met ? "all goals met\n" : "GOAL MISSED\n");
    out.flush();
    return met ? 0 : 1;
}
