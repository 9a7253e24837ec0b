// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The automatic check run: at each tick of the window's timer one entry of the
// link list is looked up at the search service, and the answer page's verdict
// (search_verdict.h) decides the entry's mark. Requests are paced by the base delay
// plus a random extra delay, both read from the window at the moment of use.
//
// The run talks to the window only through AutoRunView, so the whole run can
// be driven without widgets; the window wires Start, Pause, Continue and the
// timer's tick to start(), pause(), proceed() and tick().
#pragma once

#include "check/proxy_settings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QNetworkCookie>
#include <QObject>
#include <QString>
#include <QTimer>

namespace pelmik
{

class CookieJar;
class IntervalTimer;
class LinkList;
class PageFetcher;
class RandomGenerator;

// What the run reads from and shows in the window.
class AutoRunView
{
public:
    virtual ~AutoRunView() = default;

    virtual QString baseDelayText() const = 0;  // "Задержка обращения (мс)"
    virtual QString extraDelayText() const = 0; // "Случайная добавка до"

    // The entry being checked (Label6).
    virtual void showEntry(const QByteArray &entry) = 0;
    // The entry whose fetch failed, with the whole seconds left of the
    // back-off wait before it is asked again; showEntry() ends it.
    virtual void showRetryWait(const QByteArray &entry, int secondsLeft) = 0;
    virtual void setProgressMaximum(int maximum) = 0;
    virtual void setProgressPosition(int position) = 0;

    // The hidden box that holds the last page; the marker is searched in
    // what the box gives back, so both must be cheap for a page of megabytes.
    virtual void storePage(const QByteArray &page) = 0;
    virtual QByteArrayView storedPage() const = 0;

    // The informational box; returns once the user has closed it.
    virtual void showCompletion(const QString &text) = 0;
    // The error box.
    virtual void showError(const QString &message) = 0;

    // The run stopped on a captcha for this entry: Label6 reads
    // "<entry> — нужна капча" until "Продолжить" or "Старт автомата", when
    // showEntry() ends it.
    virtual void showCaptchaWait(const QByteArray &entry) { Q_UNUSED(entry); }
    // The run was paused at this entry: Label6 reads "<entry> — пауза" until
    // "Продолжить" or "Старт автомата", when showEntry() ends it.
    virtual void showPaused(const QByteArray &entry) { Q_UNUSED(entry); }
    // The browser view opens the captcha page (an absolute address) through
    // the proxy the run asks through, if it has one: the service ties a
    // captcha to the address that asks. Throws Exception when the view
    // refuses the address.
    virtual void openCaptcha(const QByteArray &address, const ProxyParams &proxy)
    {
        Q_UNUSED(address);
        Q_UNUSED(proxy);
    }
    // The informational box that tells the user to solve the captcha in the
    // browser view and press "Продолжить"; returns once it is closed.
    virtual void showCaptchaNotice(const QString &text) { Q_UNUSED(text); }

    // Hands the window the clicks and keys that came while a fetch blocked
    // it, so that a press on "Пауза" made then counts before anything else
    // the run does.
    virtual void deliverWaitingInput() = 0;
};

class AutoRun : public QObject
{
    Q_OBJECT
public:
    // Where the run stands. The timer ticks in Waiting and BackingOff, and
    // goes on ticking during a fetch; it is stopped in the others.
    enum class State {
        Idle,             // never started, or ended (finished, or its list replaced)
        Waiting,          // for the next tick, one interval
        Fetching,         // a tick's fetch is under way
        BackingOff,       // for the retry after a failed tick
        WaitingOnCaptcha, // for "Продолжить" after the service asked for a captcha
        Paused,           // by "Пауза"
    };

    // What moves the run. Start, Pause, Continue, ListReplaced and Quit come
    // from the user (the window's buttons, a Load or a Clear of the list, the
    // program's end); Tick from the timer; the rest are how a tick's fetch
    // ended.
    enum class Event {
        Start,        // "Старт автомата"
        Pause,        // "Пауза"
        Continue,     // "Продолжить"
        Tick,         // the timer's tick; the fetch begins
        Judged,       // the entry got its mark (or the third state)
        Failed,       // the fetch or the tick failed; the entry is asked again
        Finished,     // the last entry got its mark, or the list's end was passed
        Captcha,      // the service asked for a captcha
        ListReplaced, // "Загрузить URLs" read a file, or "Очистить ссылки"
        Quit,         // the window closes or the program is told to end
    };
    static constexpr int StateCount = int(State::Paused) + 1;
    static constexpr int EventCount = int(Event::Quit) + 1;

    // state x event -> next state. A dash is an event that cannot come in
    // that state (a fetch ends only while one is under way) and leaves the
    // state as it is; so does a tick outside Waiting and BackingOff, which
    // the run leaves out.
    //
    //          Start Pause Cont. Tick  Judged Failed Finished Captcha ListRepl. Quit
    // Idle     Wait  Idle  Wait  Idle  -      -      -        -       Idle      Idle
    // Wait     Wait  Pause Wait  Fetch -      -      Idle     -       Idle      Idle
    // Fetch    Wait  Pause Fetch Fetch Wait   Back   Idle     Capt    Idle      Idle
    // Back     Wait  Pause Back  Fetch -      -      -        -       Idle      Idle
    // Capt     Wait  Capt  Wait  Capt  -      -      -        -       Idle      Idle
    // Pause    Wait  Pause Wait  Pause -      -      -        Capt    Idle      Idle
    //
    // (Wait: Waiting, Fetch: Fetching, Back: BackingOff, Capt:
    // WaitingOnCaptcha, Pause: Paused.)
    // - Finished in Waiting: a "Продолжить" or a Start let through while the
    //   completion box was open does not outlive the box.
    // - Captcha in Paused: a "Пауза" clicked while the fetch held the window
    //   does not hide the captcha the fetch met.
    // - Continue in Idle goes on at AutoPos, which after a finished run is
    //   past the list's end: that tick fails as Finished.
    // - ListReplaced in Idle keeps AutoPos, Label6 and the bar as they were;
    //   in any other state it ends the run: AutoPos, Label6 and the bar go
    //   back to the start, a fetch under way and a captcha wait end, and no
    //   completion box comes.
    static constexpr State nextState(State state, Event event)
    {
        constexpr State I = State::Idle, W = State::Waiting, F = State::Fetching,
                        B = State::BackingOff, C = State::WaitingOnCaptcha, P = State::Paused;
        constexpr State table[StateCount][EventCount] = {
            {W, I, W, I, I, I, I, I, I, I}, // Idle
            {W, P, W, F, W, W, I, W, I, I}, // Waiting
            {W, P, F, F, W, B, I, C, I, I}, // Fetching
            {W, P, B, F, B, B, B, B, I, I}, // BackingOff
            {W, C, W, C, C, C, C, C, I, I}, // WaitingOnCaptcha
            {W, P, W, P, P, P, P, C, I, I}, // Paused
        };
        return table[int(state)][int(event)];
    }

    // The informational box of a captcha stop.
    static const QString CaptchaNoticeText;

    // Answers that say something of the entry but give no verdict on it (a
    // page that cannot be told, a 4xx refusal) after which the entry is left
    // as "could not be checked" and the run goes on with the next one.
    static constexpr int MaxRefusals = 3;
    // Error boxes of failed ticks open at once, at most: each is a nested
    // event loop on the one stack, and ticks go on inside them.
    static constexpr int MaxOpenErrorBoxes = 10;
    // After this many failed fetches in a row the wait before the next
    // attempt stops doubling.
    static constexpr int MaxBackoffDoublings = 6;
    static constexpr quint32 DefaultBackoffStepMs = 1000;

    // The least wait after the failuresInARow-th failed fetch in a row before
    // the next attempt: step, doubled for each further failure up to 64
    // steps, or the interval when that is longer.
    static quint32 retryDelay(int failuresInARow, quint32 interval,
                              quint32 stepMs = DefaultBackoffStepMs);

    AutoRun(LinkList &links, PageFetcher &fetcher, IntervalTimer &timer, AutoRunView &view,
            RandomGenerator &random, QObject *parent = nullptr);

    // "Старт автомата", handed the proxy fields and the "HTTPS" box as they
    // stand at the click: takes "HTTPS" first, then applies the proxy fields.
    // Throws on a bad proxy port or a bad base delay; what was done before
    // the failure stays done.
    //
    // With viaBrowser, every tick's fetch goes through the browser fetcher
    // (setBrowserFetcher) instead of the HTTP client.
    void start(const ProxyFields &proxy, bool https, bool viaBrowser = false);
    // "Пауза". A fetch under way that lets events through is cancelled; the
    // entry is asked again at "Продолжить". A captcha wait stays. Label6
    // reads "<entry> — пауза" until the run goes on.
    void pause();
    // "Продолжить": the run goes on at AutoPos with the timer's last interval,
    // also after a captcha stop.
    void proceed();
    // The program ends: the timer stops and a fetch under way is cancelled;
    // nothing more is shown.
    void quit();
    // Whether a run is in progress: running, paused, backing off or waiting
    // on a captcha. Replacing the list would end it.
    bool inProgress() const { return m_state != State::Idle; }
    // While a question about the run's list is open, no tick runs, so that
    // the count it shows stays true. Holds nest; the last release lets the
    // run go on where it was, its next tick one interval away, or the rest
    // of a back-off wait.
    void hold();
    void release();
    // One tick of the timer. A failure does not escape: it is shown in the
    // error box after the tick has returned (see tick()'s definition). The
    // next tick comes one whole interval after a failed tick ended, and after
    // a failed fetch no sooner than retryDelay().
    //
    // A captcha is no verdict and no failure: an answer that redirects to an
    // address isCaptchaAddress() takes (the fetcher's EHttpRedirect), a page
    // isCaptchaPage() takes, or a fetcher's CaptchaRequired. The run stops on
    // it as "Пауза" does, with AutoPos on the entry, and the view opens the
    // captcha and, after the tick, the notice.
    void tick();

    // The entry the next tick checks. Only start() resets it.
    qint32 AutoPos() const { return m_autoPos; }
    // The proxy every fetch goes through: what the last Start applied, kept
    // for the program's run.
    const ProxyParams &proxy() const { return m_proxy; }
    // Whether the run asks over HTTPS: what the last Start was handed.
    bool https() const { return m_https; }

    // The fetcher that a run started with viaBrowser uses.
    void setBrowserFetcher(PageFetcher *fetcher) { m_browserFetcher = fetcher; }
    // The HTTP client's cookie jar, which takes the cookies of a solved
    // captcha.
    void setCookieJar(CookieJar *jar) { m_cookieJar = jar; }
    // A cookie the browser view's engine received. It goes into the cookie
    // jar only while the run waits on a captcha, and only for the captcha
    // page's host or a parent domain of it that is not a public suffix.
    // Returns whether it was taken.
    bool acceptBrowserCookie(const QNetworkCookie &cookie);
    // Whether the run stands on a captcha, waiting for "Продолжить" or
    // "Старт автомата".
    bool waitingOnCaptcha() const { return m_state == State::WaitingOnCaptcha; }
    // The captcha page the run waits on; empty when it waits on none.
    const QByteArray &captchaAddress() const { return m_captchaAddress; }
    State state() const { return m_state; }
    // Whether the last Start asked for the run through the browser view.
    bool viaBrowser() const { return m_viaBrowser; }

    // Whether the page holds the old layout's marker, matched
    // case-sensitively anywhere.
    static bool hasMarker(QByteArrayView page);
    // The completion box's text once the run has ended with this many
    // entries in the third state.
    static QString completionText(int unjudged);

    // The wait after one failed fetch, the unit of the back-off; tests
    // shorten it.
    void setBackoffStep(quint32 ms) { m_backoffStepMs = ms; }
    // Failed fetches since the last one that succeeded or the last Start.
    int failedFetchesInARow() const { return m_failedFetches; }
    // The second the back-off's countdown counts in; tests shorten it.
    void setCountdownSecond(quint32 ms) { m_secondMs = qMax<quint32>(ms, 1); }

private:
    // How a tick that did not fail ended.
    enum class TickEnd {
        Judged,    // the entry was judged
        GaveUp,    // answers that give no verdict came MaxRefusals times
        Captcha,   // the service asked for a captcha
        Cancelled, // "Пауза" or "Старт автомата" came during the fetch
    };
    // The one place the state changes.
    void move(Event event);
    // Load or Clear replaced the list.
    void listReplaced();
    void endWithoutList();
    // Quit and ListReplaced: the run ends where it stands.
    void end(Event event);
    TickEnd runTick(QByteArray &captchaAddress, quint64 generation);
    QByteArray fetchPage(const QByteArray &query, quint64 generation, TickEnd &end,
                         QByteArray &captchaAddress, QByteArray &pageAddress);
    // Counts an answer that gives no verdict on the entry: true once the
    // entry has had MaxRefusals of them.
    bool refusedOnce();
    void stopOnCaptcha(const QByteArray &address);
    void leaveCaptchaWait();
    void dropCaptcha();
    void cancelFetch();
    // The boxes a tick opens once it has returned.
    enum class Box { Error, CaptchaNotice };
    void showLater(Box box, const QString &text);
    void beginRetryCountdown();
    void showRetryCountdown();
    void endRetryCountdown();

    LinkList &m_links;
    PageFetcher &m_fetcher;
    PageFetcher *m_browserFetcher = nullptr;
    CookieJar *m_cookieJar = nullptr;
    bool m_viaBrowser = false;
    State m_state = State::Idle;
    // The fetcher of the fetch under way, which Pause and Start cancel.
    PageFetcher *m_activeFetcher = nullptr;
    // The captcha page of the captcha wait, and its host, whose cookies count.
    QByteArray m_captchaAddress;
    QByteArray m_captchaHost;
    ProxyParams m_proxy;
    bool m_https = false;
    IntervalTimer &m_timer;
    AutoRunView &m_view;
    RandomGenerator &m_random;
    qint32 m_autoPos = 0;
    int m_openErrorBoxes = 0;
    int m_failedFetches = 0;
    // Answers without a verdict for the entry at AutoPos since the run moved
    // onto it.
    int m_refusals = 0;
    quint32 m_backoffStepMs = DefaultBackoffStepMs;
    // The entry of the tick that runs or ran last.
    QByteArray m_entry;
    // While a back-off wait runs: the moments at which its countdown goes
    // one second down, and whether Label6 shows it.
    QTimer m_countdown;
    bool m_countingDown = false;
    quint32 m_secondMs = 1000;
    // A tick runs: one that comes inside it (while input is handed over, or
    // during a fetch that lets events through) is left out.
    bool m_inTick = false;
    // Raised by every Start, Pause, ListReplaced and Quit that changes the
    // run: a fetch, or the input handed over after it, that sees it raised
    // belongs to a run that has since been paused, restarted or ended, and
    // its outcome is dropped.
    quint64 m_generation = 0;
    // Open holds, and what the first one stopped.
    int m_holds = 0;
    bool m_heldTicking = false;
    int m_heldLeft = -1;
};

} // namespace pelmik
