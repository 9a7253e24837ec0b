// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "check/auto_run.h"

#include "check/captcha.h"
#include "check/query_url.h"
#include "check/search_verdict.h"
#include "http/cookie_jar.h"
#include "http/http_errors.h"
#include "http/page_fetcher.h"
#include "http/proxy_params.h"
#include "linklist/link_list.h"
#include "runtime/errors.h"
#include "runtime/int_field.h"
#include "runtime/interval_timer.h"
#include "runtime/random.h"

#include <QMetaObject>
#include <QScopeGuard>
#include <QUrl>
#include <limits>
#include <new>

namespace pelmik
{

namespace
{

const QString CompletionText = QStringLiteral("Автопроверка завершена!");

const QString NegativeBaseDelay =
    QStringLiteral("Задержка обращения не может быть отрицательной: ");
const QString NegativeExtraDelay =
    QStringLiteral("Случайная добавка не может быть отрицательной: ");

// The interval is an unsigned count of milliseconds: a negative text taken
// as its 32-bit pattern would pause the run for weeks, and a negative bound
// would draw extra delays from the whole 32-bit range. Both are refused.
quint32 readDelay(const QString &text, const QString &negative)
{
    const qint32 value = StrToInt(text);
    if (value < 0)
        throw Exception(negative + text);
    return quint32(value);
}

// A client error says something of the request, so of the entry in it;
// except a proxy that wants its login, a server that waited too long, and
// one that wants fewer requests, which say nothing of the entry.
bool refusesEntry(int status)
{
    return status >= 400 && status <= 499 && status != 407 && status != 408 && status != 429;
}

} // namespace

const QString AutoRun::CaptchaNoticeText =
    QStringLiteral("Поисковик просит ввести капчу. Введите её в окне просмотра страниц программы "
                   "и нажмите «Продолжить».");

AutoRun::AutoRun(LinkList &links, PageFetcher &fetcher, IntervalTimer &timer, AutoRunView &view,
                 RandomGenerator &random, QObject *parent)
    : QObject(parent), m_links(links), m_fetcher(fetcher), m_timer(timer), m_view(view),
      m_random(random)
{
    m_countdown.setSingleShot(true);
    m_countdown.setTimerType(Qt::PreciseTimer);
    connect(&m_countdown, &QTimer::timeout, this, &AutoRun::showRetryCountdown);
    // A run that went on at its old position over a new list would leave the
    // new list's first entries unasked, and report it checked.
    connect(&m_links, &LinkList::modelReset, this, &AutoRun::listReplaced);
}

void AutoRun::move(Event event)
{
    const State was = m_state;
    m_state = nextState(was, event);
    const bool changesTheRun = event == Event::Start || event == Event::ListReplaced ||
                               event == Event::Quit || (event == Event::Pause && was != m_state);
    if (changesTheRun)
        ++m_generation;
}

bool AutoRun::hasMarker(QByteArrayView page)
{
    return page.indexOf(QByteArrayView(Marker)) >= 0;
}

QString AutoRun::completionText(int unjudged)
{
    if (unjudged <= 0)
        return CompletionText;
    return CompletionText +
           QStringLiteral("\nНе удалось проверить: %1. Они отмечены квадратиком; выгрузите их "
                          "кнопкой «Выгрузить непроверенные URL» и проверьте вручную.")
               .arg(unjudged);
}

// A refusal of the same entry every time (an address too long for the
// service, a query it cannot take) would otherwise hold a night's run on
// that one line.
bool AutoRun::refusedOnce()
{
    return ++m_refusals >= MaxRefusals;
}

// A service that is down would otherwise be asked once per interval for as
// long as the outage lasts, and each failure's box would come faster than a
// user can close them. Doubling the wait keeps a night-long outage at about
// one request a minute, and the run still goes on by itself once the service
// answers again.
quint32 AutoRun::retryDelay(int failuresInARow, quint32 interval, quint32 stepMs)
{
    if (failuresInARow <= 0)
        return interval;
    const int doublings = qMin(failuresInARow - 1, MaxBackoffDoublings);
    const quint64 wait = quint64(stepMs) << doublings;
    return quint32(qMin<quint64>(qMax<quint64>(wait, interval), 0xFFFFFFFFu));
}

void AutoRun::start(const ProxyFields &proxy, bool https, bool viaBrowser)
{
    if (m_links.count() == 0) {
        endWithoutList();
        return;
    }
    m_https = https;
    m_viaBrowser = viaBrowser && m_browserFetcher;
    applyProxySettings(proxy, m_proxy);
    m_failedFetches = 0;
    m_refusals = 0;
    // The bar keeps showing the previous run's position until the first tick.
    m_view.setProgressMaximum(m_links.count());
    m_autoPos = 0;
    // Both delays before the run starts: a bound that cannot be read would
    // otherwise fail every tick after its request went out.
    const quint32 base = readDelay(m_view.baseDelayText(), NegativeBaseDelay);
    readDelay(m_view.extraDelayText(), NegativeExtraDelay);
    // A new run from here: a fetch under way and a captcha wait were the old
    // run's.
    const State was = m_state;
    leaveCaptchaWait();
    move(Event::Start);
    if (was == State::Fetching)
        cancelFetch();
    if (was == State::Paused)
        m_view.showEntry(m_entry);
    m_timer.setInterval(base);
    // The first tick comes one base delay from now, with no extra delay. A
    // timer that was still running keeps its countdown when the interval is
    // the same, and that may be a back-off of a minute: a fresh one begins.
    m_timer.setEnabled(true);
    m_timer.restart();
    endRetryCountdown();
}

void AutoRun::pause()
{
    const State was = m_state;
    move(Event::Pause);
    m_timer.setEnabled(false);
    endRetryCountdown();
    if (was == State::Fetching)
        cancelFetch();
    if (m_state == State::Paused && was != State::Paused) {
        // Before the first tick the label still shows what it showed before.
        if (m_entry.isEmpty() && m_autoPos < m_links.count())
            m_entry = m_links.text(m_autoPos);
        m_view.showPaused(m_entry);
    }
}

void AutoRun::proceed()
{
    if (m_links.count() == 0) {
        endWithoutList();
        return;
    }
    const State was = m_state;
    leaveCaptchaWait();
    move(Event::Continue);
    if (was == State::Paused)
        m_view.showEntry(m_entry);
    m_timer.setEnabled(true);
}

void AutoRun::quit()
{
    end(Event::Quit);
}

// Stops whatever the run waits for; nothing is shown.
void AutoRun::end(Event event)
{
    const State was = m_state;
    move(event);
    m_timer.setEnabled(false);
    m_countingDown = false;
    m_countdown.stop();
    dropCaptcha();
    if (was == State::Fetching)
        cancelFetch();
}

// With no run going on, a new list keeps AutoPos as loading always did, and
// "Продолжить" goes on from there.
void AutoRun::listReplaced()
{
    if (m_state == State::Idle)
        return;
    end(Event::ListReplaced);
    m_autoPos = 0;
    m_refusals = 0;
    m_failedFetches = 0;
    m_entry.clear();
    m_view.showEntry(m_entry);
    m_view.setProgressPosition(0);
}

// A run cannot outlive its list (a Load or Clear ends it); should one be
// found without it, Start and "Продолжить" end it rather than leave a captcha
// wait taking the view's cookies for nothing.
void AutoRun::endWithoutList()
{
    if (m_state != State::Idle)
        listReplaced();
}

void AutoRun::hold()
{
    if (m_holds++ > 0)
        return;
    m_heldTicking = m_timer.enabled();
    m_heldLeft = m_timer.remainingTime();
    m_timer.setEnabled(false);
}

void AutoRun::release()
{
    if (m_holds <= 0 || --m_holds > 0)
        return;
    // Whatever ended or paused the run while the question was open stands.
    if (!m_heldTicking || m_timer.enabled() ||
        (m_state != State::Waiting && m_state != State::BackingOff && m_state != State::Fetching))
        return;
    m_timer.setEnabled(true);
    if (m_state == State::BackingOff && m_heldLeft > 0) {
        m_timer.holdOff(quint32(m_heldLeft));
        if (quint32(m_heldLeft) > m_timer.interval())
            beginRetryCountdown();
    }
}

// Only a fetch that lets events through can be under way here, and it throws
// once it has ended; the tick then finds the run moved on and drops it.
void AutoRun::cancelFetch()
{
    if (m_activeFetcher)
        m_activeFetcher->cancel();
}

void AutoRun::tick()
{
    // Only while the waiting input is handed over below, or during a fetch
    // that lets events through, can a tick come inside a tick; it is left
    // out, and the timer's next one comes as usual. A tick that reaches a
    // run that is not waiting for one (queued before a Pause) is left out
    // too.
    if (m_inTick || (m_state != State::Waiting && m_state != State::BackingOff))
        return;
    m_inTick = true;
    const auto ended = qScopeGuard([this] { m_inTick = false; });
    endRetryCountdown();

    const int failedBefore = m_failedFetches;
    const quint64 generation = m_generation;
    move(Event::Tick);
    TickEnd end = TickEnd::Judged;
    QByteArray captchaAddress;
    QString failure;
    bool failed = true;
    try {
        end = runTick(captchaAddress, generation);
        failed = false;
    } catch (const Exception &e) {
        failure = e.message();
    } catch (const std::bad_alloc &) {
        failure = QStringLiteral("Out of memory");
    }
    // What the user did during the fetch has already taken effect.
    if (end == TickEnd::Cancelled || m_generation != generation)
        return;

    // A click on "Пауза" made while the fetch blocked the window is still
    // queued by the window system, behind whatever this tick posts and
    // maybe behind the timer's next tick: handed over now, it pauses the run
    // before either, whether the fetch succeeded or failed.
    m_view.deliverWaitingInput();
    if (end == TickEnd::Captcha) {
        // A Start, Load or Clear among that input has begun anew or ended the
        // run, which the old fetch's captcha must not stop; a Pause has not.
        if (m_generation == generation || m_state == State::Paused)
            stopOnCaptcha(captchaAddress);
        return;
    }
    if (!failed)
        return;
    // Restarted or ended among that input: the failure was the old run's.
    // Paused: the box still says why the entry will be asked again.
    if (m_generation != generation && m_state != State::Paused)
        return;
    showLater(Box::Error, failure);
    if (m_state != State::Fetching && m_state != State::Idle)
        return;
    move(Event::Failed);
    if (m_state != State::BackingOff)
        return;
    if (m_failedFetches > failedBefore) {
        const quint32 wait = retryDelay(m_failedFetches, m_timer.interval(), m_backoffStepMs);
        m_timer.holdOff(wait);
        // A wait longer than the interval looks like a hang unless the
        // window says what it waits for.
        if (wait > m_timer.interval() && m_timer.isTicking())
            beginRetryCountdown();
    } else {
        // A fetch may have blocked for longer than the interval, and the
        // timer came due meanwhile: without a fresh countdown the retry would
        // start at once, before the user could read the box or reach "Пауза".
        m_timer.restart();
    }
}

// Qt does not deliver a timer's event again while that timer's handler is
// still running, so an error box opened inside the tick would hold back every
// later tick for as long as it stays open. Opened after the tick has returned,
// the box's own event loop delivers the next tick, which retries the entry.
//
// Each open box holds a nested event loop on the stack, so a service that
// refuses every query would stack boxes until the stack ran out. Past the
// bound a failure opens no box; the entry is still retried at the next tick.
//
// A captcha's notice is opened the same way and counts among the boxes.
void AutoRun::showLater(Box box, const QString &text)
{
    QMetaObject::invokeMethod(
        this,
        [this, box, text] {
            if (m_openErrorBoxes >= MaxOpenErrorBoxes)
                return;
            ++m_openErrorBoxes;
            const auto closed = qScopeGuard([this] { --m_openErrorBoxes; });
            if (box == Box::CaptchaNotice)
                m_view.showCaptchaNotice(text);
            else
                m_view.showError(text);
        },
        Qt::QueuedConnection);
}

// Counted down from what the timer has left, so that the figure cannot drift
// from the moment the retry comes; each step is armed just past the moment
// the figure changes.
void AutoRun::beginRetryCountdown()
{
    m_countingDown = true;
    showRetryCountdown();
}

void AutoRun::showRetryCountdown()
{
    const qint64 left = m_timer.remainingTime();
    if (!m_timer.isTicking() || left <= 0) {
        endRetryCountdown();
        return;
    }
    const qint64 second = m_secondMs;
    const qint64 seconds = (left + second - 1) / second;
    m_view.showRetryWait(m_entry, int(qMin<qint64>(seconds, std::numeric_limits<int>::max())));
    // The last second ends with the tick, which shows the entry again.
    if (seconds > 1)
        m_countdown.start(
            int(qMin<qint64>(left - (seconds - 1) * second + 1, std::numeric_limits<int>::max())));
}

void AutoRun::endRetryCountdown()
{
    if (!m_countingDown)
        return;
    m_countingDown = false;
    m_countdown.stop();
    m_view.showEntry(m_entry);
}

// The timer is stopped as by "Пауза", and nothing of the entry changes: the
// same entry is asked again at "Продолжить".
void AutoRun::stopOnCaptcha(const QByteArray &address)
{
    m_timer.setEnabled(false);
    endRetryCountdown();
    move(Event::Captcha);
    m_captchaAddress = address;
    m_captchaHost = QUrl::fromEncoded(address).host(QUrl::FullyEncoded).toLatin1();
    m_view.showCaptchaWait(m_entry);
    // A refusal of the view's is shown as a failed tick's is, after the tick.
    try {
        m_view.openCaptcha(address, m_proxy);
    } catch (const Exception &e) {
        showLater(Box::Error, e.message());
    }
    showLater(Box::CaptchaNotice, CaptchaNoticeText);
}

// Start and "Продолжить" go on from here; their own event then moves the run
// out of the wait.
void AutoRun::leaveCaptchaWait()
{
    if (m_state != State::WaitingOnCaptcha)
        return;
    dropCaptcha();
    m_view.showEntry(m_entry);
}

void AutoRun::dropCaptcha()
{
    m_captchaAddress.clear();
    m_captchaHost.clear();
}

// The view's engine hands over every cookie it receives, the user's own
// browsing included; only those of the captcha the run waits on may change
// what the run sends.
bool AutoRun::acceptBrowserCookie(const QNetworkCookie &cookie)
{
    if (m_state != State::WaitingOnCaptcha || m_captchaHost.isEmpty() || !m_cookieJar)
        return false;
    return m_cookieJar->insert(cookie, m_captchaHost);
}

AutoRun::TickEnd AutoRun::runTick(QByteArray &captchaAddress, quint64 generation)
{
    try {
        m_entry = m_links.text(m_autoPos);
    } catch (const EListError &) {
        // Past the end ("Продолжить" after the run finished): every later
        // tick would fail the same way.
        m_timer.setEnabled(false);
        move(Event::Finished);
        throw;
    }
    m_view.showEntry(m_entry);

    TickEnd end = TickEnd::Judged;
    const QByteArray query =
        MakeQueryUrl(m_entry, m_https ? QueryScheme::Https : QueryScheme::Http);
    QByteArray pageAddress;
    const QByteArray page = fetchPage(query, generation, end, captchaAddress, pageAddress);
    if (end == TickEnd::Captcha || end == TickEnd::Cancelled)
        return end;
    if (end == TickEnd::GaveUp) {
        m_links.setUnjudged(m_autoPos);
    } else {
        // Served in place of the results, a captcha is no answer: the box
        // keeps the last one, and the browser view opens the query.
        if (isCaptchaPage(page)) {
            captchaAddress = query;
            return TickEnd::Captcha;
        }
        m_view.storePage(page);
        const QByteArrayView stored = m_view.storedPage();
        const PageVerdict verdict =
            judgePage(stored, pageAddress.isEmpty() ? query : pageAddress, m_entry);
        switch (verdict.verdict) {
        case Verdict::Captcha: // told above
        case Verdict::InIndex:
            m_links.clearUnjudged(m_autoPos);
            break;
        case Verdict::NotInIndex:
            m_links.setBad(m_autoPos);
            break;
        case Verdict::CannotTell:
            if (!refusedOnce()) {
                ++m_failedFetches;
                throw Exception(unrecognisedAnswerMessage(stored, verdict.title));
            }
            m_links.setUnjudged(m_autoPos);
            break;
        }
    }

    if (qint64(m_autoPos) + 1 >= m_links.count()) {
        // The box is opened only with the timer stopped, so no tick runs
        // while it waits; the bar reaches its end only once it is closed.
        m_timer.setEnabled(false);
        move(Event::Finished);
        // Clicks made while the fetch held the window go first: once the box
        // is open they would reach a window it shuts out. A Pause among them
        // changes nothing of an ended run.
        const quint64 ending = m_generation;
        m_view.deliverWaitingInput();
        // A Start among them has begun a new run, which this end must not
        // stop or move on; a Load or Clear has replaced the list it was for.
        if (m_generation != ending)
            return TickEnd::Judged;
        m_view.showCompletion(completionText(m_links.unjudgedCount()));
        // Stopped again: a "Продолжить" or "Старт автомата" handled while
        // the box was open, a click queued before it opened for one, must
        // not outlive it.
        m_timer.setEnabled(false);
        move(Event::Finished);
    }

    // A bad delay text fails here: the entry has been judged, but AutoPos
    // stays, so the next tick judges the same entry again. It counts as a
    // failed fetch, so that the retries back off as any others do instead of
    // asking the service once every base delay.
    quint32 base = 0;
    quint32 bound = 0;
    try {
        base = readDelay(m_view.baseDelayText(), NegativeBaseDelay);
        bound = readDelay(m_view.extraDelayText(), NegativeExtraDelay);
    } catch (const Exception &) {
        ++m_failedFetches;
        throw;
    }
    m_failedFetches = 0;
    // Both are at most 2^31 - 1 and the draw is below the bound, so the sum
    // cannot wrap.
    m_timer.setInterval(base + m_random.draw(bound) + 1);

    ++m_autoPos;
    m_refusals = 0;
    m_view.setProgressPosition(m_autoPos);
    move(Event::Judged);
    return TickEnd::Judged;
}

// The page of the query, or how the fetch ended instead: a failure throws
// and counts toward the back-off; a captcha, or a fetch that Pause, Start,
// Load or Clear cancelled, is told in end. They can reach the run during a
// fetch only when the fetcher lets events through, and each raises the
// generation: whatever the fetch then brings is the old run's, maybe for an
// entry no longer in the list, and marking it would put that verdict on
// another one.
QByteArray AutoRun::fetchPage(const QByteArray &query, quint64 generation, TickEnd &end,
                              QByteArray &captchaAddress, QByteArray &pageAddress)
{
    PageFetcher &fetcher = m_viaBrowser ? *m_browserFetcher : m_fetcher;
    m_activeFetcher = &fetcher;
    const auto done = qScopeGuard([this] { m_activeFetcher = nullptr; });
    const auto cancelled = [this, generation, &end] {
        if (m_generation == generation)
            return false;
        end = TickEnd::Cancelled;
        return true;
    };
    QByteArray page;
    try {
        page = fetcher.fetch(query, m_proxy);
    } catch (const CaptchaRequired &captcha) {
        if (!cancelled()) {
            end = TickEnd::Captcha;
            captchaAddress = captcha.address();
        }
        return {};
    } catch (const EHttpRedirect &redirect) {
        if (cancelled())
            return {};
        if (isCaptchaAddress(QUrl::fromEncoded(redirect.location()))) {
            end = TickEnd::Captcha;
            captchaAddress = redirect.location();
            return {};
        }
        ++m_failedFetches;
        throw;
    } catch (const EHttpStatusError &status) {
        if (cancelled())
            return {};
        if (refusesEntry(status.status()) && refusedOnce()) {
            end = TickEnd::GaveUp;
            return {};
        }
        ++m_failedFetches;
        throw;
    } catch (...) {
        if (cancelled())
            return {};
        ++m_failedFetches;
        throw;
    }
    if (cancelled())
        return {};
    pageAddress = fetcher.pageAddress();
    return page;
}

} // namespace pelmik
