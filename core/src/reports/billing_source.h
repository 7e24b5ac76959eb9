#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace brivane {

// How a project's time is billed, as the service keeps it beside the project.
// The words are the service's own: mode "none" | "up" | "nearest" | "down",
// minutes one of 1, 5, 6, 10, 15, 30, 60, scope "entry" (each log rounded) or
// "total" (the group's sum rounded once).
struct ProjectBillingWire
{
    QString roundingMode = QStringLiteral("none");
    int roundingMinutes = 1;
    QString roundingScope = QStringLiteral("entry");
    bool billableDefault = true;
};

// What a report needs to know about billing beyond the logs and projects
// themselves. The billing data controller implements it; a report reads it
// and never writes.
class BillingSource
{
public:
    virtual ~BillingSource() = default;
    // The project's rule; nullopt when none was ever set (bill every minute,
    // billable by default).
    [[nodiscard]] virtual std::optional<ProjectBillingWire> projectBilling(qint64 projectId) const = 0;
    // A log's own choice; nullopt when it follows its project's default.
    [[nodiscard]] virtual std::optional<bool> logBillable(qint64 logId) const = 0;
};

} // namespace brivane
