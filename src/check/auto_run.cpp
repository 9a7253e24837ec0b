#include "check/auto_run.h"

#include "http/page_fetcher.h"
#include "http/proxy_params.h"
#include "check/query_url.h"
#include "linklist/link_list.h"
#include "runtime/errors.h"
#include "runtime/int_field.h"
#include "runtime/interval_timer.h"
#include "runtime/random.h"

#include <QMetaObject>
#include <QScopeGuard>
#include <new>

namespace
{

const QString CompletionText = QStringLiteral("Автопроверка завершена!");

// The interval is an unsigned count of milliseconds: a negative text taken
// as its 32-bit pattern would pause the run for weeks, and a negative bound
// would draw extra delays from the whole 32-bit range. Both are refused.
quint32 readBaseDelay(const QString &text)
{
    const qint32 value = StrToInt(text);
    if (value < 0)
        throw Exception(QStringLiteral("Задержка обращения не может быть отрицательной: ") + text);
    return quint32(value);
}

quint32 readExtraDelayBound(const QString &text)
{
    const qint32 value = StrToInt(text);
    if (value < 0)
        throw Exception(QStringLiteral("Случайная добавка не может быть отрицательной: ") + text);
    return quint32(value);
}

} // namespace

AutoRun::AutoRun(LinkList &links, PageFetcher &fetcher, ProxyParams &proxy, IntervalTimer &timer,
                 AutoRunView &view, RandomGenerator &random, QObject *parent)
    : QObject(parent), m_links(links), m_fetcher(fetcher), m_proxy(proxy), m_timer(timer),
      m_view(view), m_random(random)
{
}

bool AutoRun::hasMarker(QByteArrayView page)
{
    return page.indexOf(QByteArrayView(Marker)) >= 0;
}

void AutoRun::start()
{
    if (m_links.count() == 0)
        return;
    applyProxySettings(m_view.proxyFields(), m_proxy);
    // The bar keeps showing the previous run's position until the first tick.
    m_view.setProgressMaximum(m_links.count());
    m_autoPos = 0;
    m_timer.setInterval(readBaseDelay(m_view.baseDelayText()));
    // The first tick comes one base delay from now, with no extra delay.
    m_timer.setEnabled(true);
}

void AutoRun::pause()
{
    m_timer.setEnabled(false);
}

void AutoRun::proceed()
{
    if (m_links.count() == 0)
        return;
    m_timer.setEnabled(true);
}

void AutoRun::tick()
{
    try {
        runTick();
        return;
    } catch (const Exception &e) {
        reportLater(e.message());
    } catch (const std::bad_alloc &) {
        reportLater(QStringLiteral("Out of memory"));
    }
    // A fetch may have blocked for longer than the interval, and the timer
    // came due meanwhile: without a fresh countdown the retry would start at
    // once, before the user could read the box or reach "Пауза".
    m_timer.restart();
}

// Qt does not deliver a timer's event again while that timer's handler is
// still running, so an error box opened inside the tick would hold back every
// later tick for as long as it stays open. Opened after the tick has returned,
// the box's own event loop delivers the next tick, which retries the entry.
//
// Each open box holds a nested event loop on the stack, so a service that
// refuses every query would stack boxes until the stack ran out. Past the
// bound a failure opens no box; the entry is still retried at the next tick.
void AutoRun::reportLater(const QString &message)
{
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            if (m_openErrorBoxes >= MaxOpenErrorBoxes)
                return;
            ++m_openErrorBoxes;
            const auto closed = qScopeGuard([this] { --m_openErrorBoxes; });
            m_view.showError(message);
        },
        Qt::QueuedConnection);
}

void AutoRun::runTick()
{
    QByteArray entry;
    try {
        entry = m_links.text(m_autoPos);
    } catch (const EListError &) {
        // Past the end (Continue after the run finished, or the list was
        // cleared or shortened): every later tick would fail the same way.
        m_timer.setEnabled(false);
        throw;
    }
    m_view.showEntry(entry);

    // A failed fetch leaves the entry unjudged; the next tick asks again.
    m_view.storePage(m_fetcher.fetch(MakeQueryUrl(entry)));
    if (!hasMarker(m_view.storedPage()))
        m_links.setBad(m_autoPos);

    if (qint64(m_autoPos) + 1 >= m_links.count()) {
        // The box is opened only with the timer stopped, so no tick runs
        // while it waits; the bar reaches its end only once it is closed.
        m_timer.setEnabled(false);
        m_view.showCompletion(CompletionText);
        m_timer.setEnabled(false);
    }

    // A bad delay text fails here: the entry has been judged, but AutoPos
    // stays, so the next tick judges the same entry again.
    const quint32 base = readBaseDelay(m_view.baseDelayText());
    const quint32 bound = readExtraDelayBound(m_view.extraDelayText());
    // Both are at most 2^31 - 1 and the draw is below the bound, so the sum
    // cannot wrap.
    m_timer.setInterval(base + m_random.draw(bound) + 1);

    ++m_autoPos;
    m_view.setProgressPosition(m_autoPos);
}
