#pragma once

#include "app_export.h"

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace brivane {

// Where the tracker reads the time and gets its periodic tick. The product
// uses the wall clock and a QTimer; tests put a clock they move by hand, so
// a track of minutes takes no time at all.
class BRIVANE_APP_EXPORT TrackerClock
{
public:
    virtual ~TrackerClock() = default;

    [[nodiscard]] virtual QDateTime now() const = 0;
    // Calls `onTick` every `period` until the returned handle is destroyed.
    [[nodiscard]] virtual std::unique_ptr<QObject> startPeriodic(std::chrono::milliseconds period,
                                                                 std::function<void()> onTick) = 0;

    // The clock in use: the wall clock unless a test set another one.
    static TrackerClock &instance();
    // nullptr goes back to the wall clock. The caller keeps ownership.
    static void setInstance(TrackerClock *clock);
};

// The wall clock with a QTimer.
class BRIVANE_APP_EXPORT SystemTrackerClock final : public TrackerClock
{
public:
    [[nodiscard]] QDateTime now() const override { return QDateTime::currentDateTime(); }
    [[nodiscard]] std::unique_ptr<QObject> startPeriodic(std::chrono::milliseconds period,
                                                         std::function<void()> onTick) override;
};

} // namespace brivane
