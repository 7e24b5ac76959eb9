#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace brivane {

// A project's billing rule as the service stores it beside the project: how
// its minutes are rounded (mode "none" | "up" | "nearest" | "down", to 1, 5,
// 6, 10, 15, 30 or 60 minutes, per "entry" or on the group "total") and
// whether its work is billable unless a log says otherwise.
struct ProjectBilling
{
    qint64 projectId = 0;
    QString roundingMode = QStringLiteral("none");
    int roundingMinutes = 1;
    QString roundingScope = QStringLiteral("entry");
    bool billableDefault = true;

    // Throws RecordReadStop when a key is missing or of another type.
    [[nodiscard]] static ProjectBilling fromJson(const QJsonObject &json);

    [[nodiscard]] static bool validMode(const QString &mode);
    [[nodiscard]] static bool validMinutes(int minutes);
    [[nodiscard]] static bool validScope(const QString &scope);
    // Every part one the service accepts.
    [[nodiscard]] bool valid() const;
    // The same rule (the project id aside).
    [[nodiscard]] bool sameRule(const ProjectBilling &other) const;

    friend bool operator==(const ProjectBilling &, const ProjectBilling &) = default;
};

// A work log's own billable choice; none: it follows its project.
struct LogBilling
{
    qint64 logId = 0;
    std::optional<bool> billable;

    [[nodiscard]] static LogBilling fromJson(const QJsonObject &json);

    friend bool operator==(const LogBilling &, const LogBilling &) = default;
};

// Everything the service holds about the user's billing: only what was set.
struct BillingChoices
{
    std::vector<ProjectBilling> projects;
    std::vector<LogBilling> logs;

    // {"projects": [...], "logs": [...]}, the "data" of the list answer.
    [[nodiscard]] static BillingChoices fromJson(const QJsonObject &json);
};

} // namespace brivane
