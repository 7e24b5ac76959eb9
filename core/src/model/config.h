#pragma once

#include "model/ordered_json.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace brivane {

class JsonObjectRef;

// One remote configuration entry; the value is kept as decoded.
class Config
{
public:
    std::optional<QString> key;
    QJsonValue value;

    [[nodiscard]] static Config fromMysqlDatabase(const QJsonObject &json);
    // The same from an object of a list answer read in place (see flat_json.h).
    [[nodiscard]] static Config fromMysqlDatabase(const JsonObjectRef &json);
    [[nodiscard]] OrderedJsonObject toJson() const;
    [[nodiscard]] QString toString() const;
};

} // namespace brivane
