// The automatic check run: at each tick of the window's timer one entry of the
// link list is looked up at the search service, and the entry is marked bad
// when the answer page lacks the marker. Requests are paced by the base delay
// plus a random extra delay, both read from the window at the moment of use.
//
// The run talks to the window only through AutoRunView, so the whole run can
// be driven without widgets; the window wires Start, Pause, Continue and the
// timer's tick to start(), pause(), proceed() and tick().
#pragma once

#include "check/proxy_settings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

class IntervalTimer;
class LinkList;
class PageFetcher;
class RandomGenerator;
struct ProxyParams;

// What the run reads from and shows in the window.
class AutoRunView
{
public:
    virtual ~AutoRunView() = default;

    virtual QString baseDelayText() const = 0;  // "Задержка обращения (мс)"
    virtual QString extraDelayText() const = 0; // "Случайная добавка до"
    virtual ProxyFields proxyFields() const = 0;

    // The entry being checked (Label6).
    virtual void showEntry(const QByteArray &entry) = 0;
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
};

class AutoRun : public QObject
{
    Q_OBJECT
public:
    // The text whose absence from the answer page marks an entry bad.
    static constexpr char Marker[] = "hghltd";
    // Error boxes of failed ticks open at once, at most: each is a nested
    // event loop on the one stack, and ticks go on inside them.
    static constexpr int MaxOpenErrorBoxes = 10;

    AutoRun(LinkList &links, PageFetcher &fetcher, ProxyParams &proxy, IntervalTimer &timer,
            AutoRunView &view, RandomGenerator &random, QObject *parent = nullptr);

    // "Старт автомата". Throws on a bad proxy port or a bad base delay; what
    // was done before the failure stays done.
    void start();
    // "Пауза".
    void pause();
    // "Продолжить": the run goes on at AutoPos with the timer's last interval.
    void proceed();
    // One tick of the timer. A failure does not escape: it is shown in the
    // error box after the tick has returned (see tick()'s definition), and
    // the next tick comes one whole interval after the failed one ended.
    void tick();

    // The entry the next tick checks. Only start() resets it.
    qint32 AutoPos() const { return m_autoPos; }

    // Whether the page holds the marker, matched case-sensitively anywhere.
    static bool hasMarker(QByteArrayView page);

private:
    void runTick();
    void reportLater(const QString &message);

    LinkList &m_links;
    PageFetcher &m_fetcher;
    ProxyParams &m_proxy;
    IntervalTimer &m_timer;
    AutoRunView &m_view;
    RandomGenerator &m_random;
    qint32 m_autoPos = 0;
    int m_openErrorBoxes = 0;
};
