#pragma once

#include "tracker/tracker_clock.h"

#include <QDateTime>
#include <QObject>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace brivane::testing {

// A clock the test moves by hand. Its periodic "timers" tick only when the
// test says so, so a track of minutes runs in no time and without sleeping.
class FakeTrackerClock final : public TrackerClock
{
public:
    QDateTime current = QDateTime(QDate(2024, 1, 15), QTime(9, 0));

    [[nodiscard]] QDateTime now() const override { return current; }

    [[nodiscard]] std::unique_ptr<QObject> startPeriodic(std::chrono::milliseconds,
                                                         std::function<void()> onTick) override
    {
        ++started;
        return std::make_unique<Ticker>(this, std::move(onTick));
    }

    // Moves the clock and then ticks once, like a timer that fired late.
    void advance(qint64 seconds, qint64 milliseconds = 0)
    {
        current = current.addMSecs(seconds * 1000 + milliseconds);
        tick();
    }

    // Moves the clock without any tick (a paused tracker has no timer).
    void wait(qint64 seconds) { current = current.addSecs(seconds); }

    void tick()
    {
        const std::vector<Ticker *> now = m_tickers;
        for (Ticker *ticker : now) {
            if (std::find(m_tickers.begin(), m_tickers.end(), ticker) != m_tickers.end())
                ticker->onTick();
        }
    }

    [[nodiscard]] int running() const { return static_cast<int>(m_tickers.size()); }
    int started = 0;

private:
    struct Ticker : QObject {
        Ticker(FakeTrackerClock *clock, std::function<void()> tick)
            : owner(clock)
            , onTick(std::move(tick))
        {
            owner->m_tickers.push_back(this);
        }
        ~Ticker() override { std::erase(owner->m_tickers, this); }
        FakeTrackerClock *owner;
        std::function<void()> onTick;
    };

    std::vector<Ticker *> m_tickers;
};

} // namespace brivane::testing
