#pragma once

#include "model/ordered_json.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <optional>

namespace brivane {

class JsonObjectRef;

// One tracked stretch of work on a project.
class LogObject
{
public:
    std::optional<qint64> id;
    std::optional<qint64> projectId;
    std::optional<qint64> second;
    std::optional<QDateTime> date;
    std::optional<QString> title;

    [[nodiscard]] static LogObject fromMysqlDatabase(const QJsonObject &json);
    // The same from an object of a list answer read in place (see flat_json.h).
    [[nodiscard]] static LogObject fromMysqlDatabase(const JsonObjectRef &json);
    // Throws IncompleteRecordError without a date.
    [[nodiscard]] OrderedJsonObject toJson() const;

    [[nodiscard]] std::chrono::seconds getasDuration() const;
    // "62:05": minutes (not folded into hours) and seconds.
    [[nodiscard]] QString getFormattedDuration() const;
    [[nodiscard]] QString getFormattedDate() const;
    [[nodiscard]] QString toString() const;
};

} // namespace brivane
