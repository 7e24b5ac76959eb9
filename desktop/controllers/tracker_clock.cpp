#include "controllers/tracker_clock.h"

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

std::unique_ptr<QObject> SystemTrackerClock::startPeriodic(std::chrono::milliseconds period,
                                                          std::function<void()> onTick)
{
    auto timer = std::make_unique<QTimer>();
    // A coarse timer may fire late; the tracker counts from the clock, so a
    // late tick loses no time.
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(period);
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(onTick));
    timer->start();
    return timer;
}

} // namespace brivane
