#pragma once

#include "enums/project_status.h"
#include "model/ordered_json.h"
#include "model/tag.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace brivane {

class JsonObjectRef;

// A piece of work done for a client, paid by the hour or with a fixed budget.
class Project
{
public:
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<qint64> clientId;
    std::optional<QString> clientName; // read only
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    std::optional<QString> privateNote;
    std::optional<double> hourlyRate;
    std::optional<double> totalBudget;
    std::optional<QString> currency;
    std::optional<QString> currencySymbol;
    std::vector<Tag> tags;
    bool detailLoaded = false;
    std::optional<ProjectStatus> status = ProjectStatus::active;

    [[nodiscard]] static Project fromMysqlDatabase(const QJsonObject &json);
    // The same from an object of a list answer read in place (see flat_json.h).
    [[nodiscard]] static Project fromMysqlDatabase(const JsonObjectRef &json);
    [[nodiscard]] OrderedJsonObject toJson() const;

    // The amount for display: rate, else budget, two decimals, prefixed with
    // `currency` when set; "" when neither is set.
    [[nodiscard]] QString getRateOrBudget() const;
    [[nodiscard]] QString getPrice() const { return getRateOrBudget(); }
    [[nodiscard]] QString toString() const;
};

} // namespace brivane
