#pragma once

#include "reports/billing_source.h"

#include <QString>
#include <QtGlobal>

namespace brivane {

// How billed time is rounded. The unit of billed time is the whole minute: a
// log's seconds count to the nearest minute (30 s and more up) before any
// rule; the raw seconds themselves are never changed and are exported beside
// the rounded minutes.
enum class RoundingMode { None, Up, Nearest, Down };
enum class RoundingScope {
    Entry, // each log is rounded, the group's total is the sum of rounded logs
    Total, // the logs count as they are and the group's sum is rounded once
};

struct RoundingRule
{
    RoundingMode mode = RoundingMode::None;
    int minutes = 1; // one of 1, 5, 6, 10, 15, 30, 60
    RoundingScope scope = RoundingScope::Entry;

    // The service's words ("up", 15, "total"); anything unknown counts as no
    // rounding, per entry.
    [[nodiscard]] static RoundingRule fromWire(const ProjectBillingWire &wire);
    [[nodiscard]] static bool isAllowedInterval(int minutes);

    // `minutes` rounded by the mode to a multiple of the interval; halves go
    // up with Nearest (7.5 of 15 gives 15). Negative input counts as 0.
    [[nodiscard]] qint64 apply(qint64 minutes) const;
    // What a log's entry row bills: the rule applied per entry, or its own
    // minutes when the rule rounds the group total.
    [[nodiscard]] qint64 entryMinutes(qint64 rawMinutes) const;
    // What the group bills for the sum of its logs' raw minutes and the sum
    // of their entry minutes.
    [[nodiscard]] qint64 groupMinutes(qint64 rawSum, qint64 entrySum) const;

    friend bool operator==(const RoundingRule &, const RoundingRule &) = default;
};

// A log's seconds as whole minutes, to the nearest minute (30 s up).
[[nodiscard]] qint64 minutesOfSeconds(qint64 seconds);

} // namespace brivane
