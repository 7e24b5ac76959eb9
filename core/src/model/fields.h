#pragma once

#include <QJsonArray>
#include "model/ordered_json.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace brivane {

// One key/value pair of a "fields" list.
class Fields
{
public:
    QString key;
    QJsonValue value;

    [[nodiscard]] OrderedJsonObject toJson() const;
};

class BackendFields
{
public:
    std::optional<std::vector<Fields>> fields;

    [[nodiscard]] OrderedJsonObject toJson() const;
};

// Builds a "fields" array from pairs, keeping their order.
[[nodiscard]] std::vector<OrderedJsonObject> fieldPairs(std::initializer_list<Fields> pairs);

// Request of a project's work-log export; dates are unpadded year-month-day.
struct ExportLogDataByProjectWithDateDTO {
    qint64 projectId = 0;
    QString startDate;
    QString endDate;
};

} // namespace brivane
