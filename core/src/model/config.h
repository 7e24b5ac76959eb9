#pragma once

#include "model/ordered_json.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace brivane {

// One remote configuration entry; the value is kept as decoded.
class Config
{
public:
    std::optional<QString> key;
    QJsonValue value;

    [[nodiscard]] static Config fromMysqlDatabase(const QJsonObject &json);
    [[nodiscard]] OrderedJsonObject toJson() const;
    [[nodiscard]] QString toString() const;
};

} // namespace brivane
