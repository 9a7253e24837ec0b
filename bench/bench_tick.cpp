// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The cost of one tick of the automatic run beyond its fetch.
//
// On a page of the old layout, which holds the marker: looking for the
// captcha form, storing the page in the hidden page box and searching it for
// the marker, on answer pages of 64 KB, 1 MB and 8 MB, against a plain byte
// search over the same page. The ratio must stay flat as the page grows: a
// tick costs no more than a linear pass over the page.
//
// On a results page of today's structure, which has no marker, the verdict
// reads the page with the HTML parser: the "verdict" rows set the tick
// against the parser's own pass over the same bytes with nothing kept, on a
// page of 0.5 MB and one of 20 MB. The goal is at most 1.5 times that floor.
//
// The fetch is a fake that hands over a page built in advance; the view keeps
// the page the way the window's hidden box does, as shared bytes.
#include "check/auto_run.h"
#include "check/results_page.h"
#include "check/search_verdict.h"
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

// A results page as the service serves it today, of about the size given:
// organic results on other hosts, adverts among them, snippets with bold
// words, the address lines, and scripts in the head.
QByteArray makeResultsPage(qsizetype size)
{
    QByteArray page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>url:site.example "
                      "— Яндекс: нашлось 148 тыс. результатов</title><script>window.__data={"
                      "\"i18n\":\"Ничего не нашли\"};</script><style>.a{color:red}</style></head>"
                      "<body><ul id=\"search-result\" class=\"serp-list\">";
    for (int i = 0; page.size() < size - 1000; ++i) {
        const QByteArray host = "https://www.Host" + QByteArray::number(i) + ".example";
        if (i % 10 == 3)
            page += "<li class=\"serp-item serp-adv-item\" data-fast-name=\"direct\">"
                    "<a class=\"Link OrganicTitle-Link organic__url\" "
                    "href=\"https://yabs.yandex.ru/count/WYmejI_zO4u1\">Купить</a></li>";
        page += "<li class=\"serp-item serp-item_card\" data-cid=\"" + QByteArray::number(i) +
                "\" data-fast=\"1\"><div class=\"Organic\"><div class=\"Organic-Path\"><a "
                "class=\"Link Path-Item\" href=\"" +
                host + "/reviews/page-" + QByteArray::number(i) + "/\"><b>host" +
                QByteArray::number(i) +
                ".example</b><span>›reviews</span></a></div><a class=\"Link OrganicTitle-Link\" "
                "rel=noopener tabindex=0 href=\"" +
                host + "/reviews/page-" + QByteArray::number(i) +
                "/?a=1&amp;b=2\"><span class=\"OrganicTitle-LinkText\"><span "
                "class=\"OrganicTitleContentSpan\">Отзывы о <b>сайте</b> и его "
                "страницах</span></span></a><div class=\"OrganicText\"><span "
                "class=\"OrganicTextContentSpan\">Подробный рассказ о <b>site</b>: цены, "
                "отзывы, адреса и &laquo;всё&raquo; прочее, что ищут.</span></div></div></li>\n";
    }
    page += "</ul></body></html>";
    return page;
}

// A run over `entries` lines of one site, each fetch answering `page`:
// started, and its first tick made to warm the caches and the box.
struct RunOnPage {
    RunOnPage(const QByteArray &page, int entries) : fetcher(page)
    {
        for (int i = 0; i < entries; ++i)
            links.append("site.example");
        run.start({}, false);
        run.tick();
    }
    LinkList links;
    ReadyPage fetcher;
    IntervalTimer timer;
    BoxView view;
    RandomGenerator random;
    AutoRun run{links, fetcher, timer, view, random};
};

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
        for (const bool withMarker : {true}) {
            const QByteArray page = makePage(p.size, withMarker);
            const QByteArrayView marker(Marker);

            RunOnPage on(page, p.rounds + 1);
            const double tick = medianNs(p.rounds, [&] { on.run.tick(); });
            const double indexOf =
                medianNs(p.rounds, [&] { sink = sink + QByteArrayView(page).indexOf(marker); });
            const double mem = medianNs(p.rounds, [&] {
                const void *at = memmem(page.constData(), size_t(page.size()), marker.data(),
                                        size_t(marker.size()));
                sink = sink + (at != nullptr);
            });
            if (on.links.isBad(1) == withMarker)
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

    // The verdict on pages of today's structure, whose results are elsewhere:
    // the entry is marked bad at each tick.
    out << Qt::endl
        << "row                                                     tick (ms)  floor (ms)  ratio"
        << Qt::endl;
    const struct {
        const char *name;
        qsizetype size;
        int rounds;
    } results[] = {{"0.5 MB", 512 << 10, 60}, {"20 MB", 20 << 20, 7}};
    for (const auto &p : results) {
        const QByteArray page = makeResultsPage(p.size);
        if (judgePage(page, "https://yandex.ru/search/?text=x", "site.example").verdict !=
            Verdict::NotInIndex)
            qFatal("the results page was not read as one");
        RunOnPage on(page, p.rounds + 1);
        const double tick = medianNs(p.rounds, [&] { on.run.tick(); });
        const double floor = medianNs(p.rounds, [&] { parseOnly(page); });
        if (!on.links.isBad(p.rounds))
            qFatal("the tick judged the page wrongly");
        out << QStringLiteral(
                   "verdict, %1 results page, against the libxml2 HTML parse  %2  %3  %4")
                   .arg(QLatin1String(p.name), -6)
                   .arg(tick / 1e6, 9, 'f', 2)
                   .arg(floor / 1e6, 10, 'f', 2)
                   .arg(tick / floor, 5, 'f', 2)
            << Qt::endl;
    }
    return 0;
}
