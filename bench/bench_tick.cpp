// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The cost of one tick of the automatic run beyond its fetch: looking for the
// captcha form, storing the page in the hidden page box and searching it for
// the marker, on answer pages of
// 64 KB, 1 MB and 8 MB, against a plain byte search over the same page. The
// ratio must stay flat as the page grows: a tick costs no more than a linear
// pass over the page.
//
// The fetch is a fake that hands over a page built in advance; the view keeps
// the page the way the window's hidden box does, as shared bytes.
#include "check/auto_run.h"
#include "http/page_fetcher.h"
#include "http/proxy_params.h"
#include "linklist/link_list.h"
#include "runtime/interval_timer.h"
#include "runtime/random.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <cstring>
#include <vector>

using namespace pelmik;

namespace
{

class ReadyPage : public PageFetcher
{
public:
    explicit ReadyPage(QByteArray page) : m_page(std::move(page)) {}
    QByteArray fetch(const QByteArray &, const ProxyParams &) override { return m_page; }

private:
    QByteArray m_page;
};

class BoxView : public AutoRunView
{
public:
    QString baseDelayText() const override { return QStringLiteral("5000"); }
    QString extraDelayText() const override { return QStringLiteral("4000"); }
    void showEntry(const QByteArray &) override {}
    void showRetryWait(const QByteArray &, int) override {}
    void setProgressMaximum(int) override {}
    void setProgressPosition(int) override {}
    void storePage(const QByteArray &page) override { m_box = page; }
    QByteArrayView storedPage() const override { return m_box; }
    void showCompletion(const QString &) override {}
    void showError(const QString &message) override { qFatal("%s", qPrintable(message)); }
    void deliverWaitingInput() override {}

private:
    QByteArray m_box;
};

// A page that looks like markup, so the search meets the marker's first
// letters often, as it would in a real answer.
QByteArray makePage(qsizetype size, bool withMarker)
{
    const QByteArray piece =
        "<div class=\"serp-item\"><a href=\"http://h.example/\">hgh ht</a></div>\n";
    QByteArray page;
    page.reserve(size);
    while (page.size() < size)
        page += piece;
    page.truncate(size);
    if (withMarker)
        page.replace(size - 6, 6, "hghltd");
    return page;
}

template <typename F> double medianNs(int rounds, F &&once)
{
    std::vector<qint64> times;
    times.reserve(rounds);
    QElapsedTimer clock;
    for (int i = 0; i < rounds; ++i) {
        clock.start();
        once();
        times.push_back(clock.nsecsElapsed());
    }
    std::sort(times.begin(), times.end());
    return double(times[times.size() / 2]);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    out << "page      marker   tick (us)   indexOf (us)  memmem (us)  tick/indexOf  tick/memmem"
        << Qt::endl;

    const struct {
        const char *name;
        qsizetype size;
        int rounds;
    } pages[] = {{"64 KB", 64 << 10, 2000}, {"1 MB", 1 << 20, 300}, {"8 MB", 8 << 20, 40}};

    volatile qsizetype sink = 0;
    for (const auto &p : pages) {
        for (const bool withMarker : {true, false}) {
            const QByteArray page = makePage(p.size, withMarker);
            const QByteArrayView marker(AutoRun::Marker);

            LinkList links;
            for (int i = 0; i < p.rounds + 1; ++i)
                links.append("site.example");
            ReadyPage fetcher(page);
            IntervalTimer timer;
            BoxView view;
            RandomGenerator random;
            AutoRun run(links, fetcher, timer, view, random);
            run.start({}, false);
            run.tick(); // warm the caches and the box

            const double tick = medianNs(p.rounds, [&] { run.tick(); });
            const double indexOf =
                medianNs(p.rounds, [&] { sink = sink + QByteArrayView(page).indexOf(marker); });
            const double mem = medianNs(p.rounds, [&] {
                const void *at = memmem(page.constData(), size_t(page.size()), marker.data(),
                                        size_t(marker.size()));
                sink = sink + (at != nullptr);
            });
            if (links.isBad(1) == withMarker)
                qFatal("the tick judged the page wrongly");

            out << QStringLiteral("%1  %2  %3  %4  %5  %6  %7")
                       .arg(QLatin1String(p.name), -8)
                       .arg(withMarker ? QStringLiteral("at end") : QStringLiteral("absent"), -7)
                       .arg(tick / 1000, 10, 'f', 1)
                       .arg(indexOf / 1000, 13, 'f', 1)
                       .arg(mem / 1000, 11, 'f', 1)
                       .arg(tick / indexOf, 12, 'f', 2)
                       .arg(tick / mem, 12, 'f', 2)
                << Qt::endl;
        }
    }
    return 0;
}
