#include "tracker/tracker_clock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace brivane {

namespace {
TrackerClock *g_clock = nullptr;
} // namespace

TrackerClock &TrackerClock::instance()
{
    static SystemTrackerClock wallClock;
    return g_clock ? *g_clock : wallClock;
}

void TrackerClock::setInstance(TrackerClock *clock)
{
    g_clock = clock;
}

namespace {

// Fires just after each whole period since it was started, re-aimed at every
// tick: a timer that simply repeats drifts late by its own lateness, tick by
// tick, and a counter that truncates to whole seconds would then show a
// second twice now and then and skip one later. Aimed ticks keep the shown
// second in step with the clock, waking once per period.
class AnchoredTicker final : public QObject
{
public:
    AnchoredTicker(std::chrono::milliseconds period, std::function<void()> onTick)
        : m_period(std::max<qint64>(1, period.count()))
        , m_onTick(std::move(onTick))
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_onTick();
            aim();
        });
        m_started.start();
        aim();
    }

private:
    // A few milliseconds past the boundary, so a tick never lands just before it.
    static constexpr qint64 kMarginMs = 5;

    void aim()
    {
        const qint64 into = m_started.elapsed() % m_period;
        m_timer.start(static_cast<int>(m_period - into + kMarginMs));
    }

    qint64 m_period;
    std::function<void()> m_onTick;
    QElapsedTimer m_started;
    QTimer m_timer;
};

} // namespace

std::unique_ptr<QObject> SystemTrackerClock::startPeriodic(std::chrono::milliseconds period,
                                                          std::function<void()> onTick)
{
    return std::make_unique<AnchoredTicker>(period, std::move(onTick));
}

} // namespace brivane
