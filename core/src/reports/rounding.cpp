/*
 * Turns the service's rounding settings into a rule and applies it to whole minutes. Depending on
 * the scope, either entryMinutes() or groupMinutes() does the rounding and the other passes its
 * figure through, so time is not rounded twice.
 */
#include "reports/rounding.h"

#include <array>

namespace brivane {

namespace {
constexpr std::array<int, 7> allowedIntervals{1, 5, 6, 10, 15, 30, 60};
}

bool RoundingRule::isAllowedInterval(int minutes)
{
    for (int m : allowedIntervals) {
        if (m == minutes)
            return true;
    }
    return false;
}

RoundingRule RoundingRule::fromWire(const ProjectBillingWire &wire)
{
    RoundingRule rule;
    if (wire.roundingMode == QLatin1String("up"))
        rule.mode = RoundingMode::Up;
    else if (wire.roundingMode == QLatin1String("nearest"))
        rule.mode = RoundingMode::Nearest;
    else if (wire.roundingMode == QLatin1String("down"))
        rule.mode = RoundingMode::Down;
    rule.minutes = isAllowedInterval(wire.roundingMinutes) ? wire.roundingMinutes : 1;
    // An interval outside the list, such as 7, switches rounding off whatever the mode says.
    if (!isAllowedInterval(wire.roundingMinutes))
        rule.mode = RoundingMode::None;
    rule.scope = wire.roundingScope == QLatin1String("total") ? RoundingScope::Total : RoundingScope::Entry;
    return rule;
}

qint64 RoundingRule::apply(qint64 minutes) const
{
    if (minutes <= 0)
        return 0;
    // The member is the interval, the parameter the time; a step of at least 1 keeps the divisions
    // defined.
    const qint64 step = minutes >= 0 && this->minutes > 0 ? this->minutes : 1;
    switch (mode) {
    case RoundingMode::None:
        return minutes;
    case RoundingMode::Up:
        // With a step of 15, 16 gives (16 + 14) / 15 * 15 = 30, while 15 stays 15.
        return (minutes + step - 1) / step * step;
    case RoundingMode::Down:
        return minutes / step * step;
    case RoundingMode::Nearest:
        // Twice the remainder against the step, so an odd step's half (7.5
        // of 15) rounds up without fractions.
        return (2 * (minutes % step) >= step ? minutes / step + 1 : minutes / step) * step;
    }
    return minutes;
}

qint64 RoundingRule::entryMinutes(qint64 rawMinutes) const
{
    return scope == RoundingScope::Entry ? apply(rawMinutes) : rawMinutes;
}

qint64 RoundingRule::groupMinutes(qint64 rawSum, qint64 entrySum) const
{
    // Three logs of 10 minutes, rounded up to 15, bill 45 per entry but 30 as a total.
    return scope == RoundingScope::Entry ? entrySum : apply(rawSum);
}

qint64 minutesOfSeconds(qint64 seconds)
{
    if (seconds <= 0)
        return 0;
    return (seconds + 30) / 60;
}

} // namespace brivane
