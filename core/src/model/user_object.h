#pragma once

#include "model/ordered_json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace brivane {

class JsonObjectRef;

// The signed-in user, and the author of a feature suggestion.
class UserObject
{
public:
    std::optional<qint64> id;
    std::optional<QString> email;
    std::optional<QString> name;
    std::optional<QString> language;

    [[nodiscard]] static UserObject fromMysqlDatabase(const QJsonObject &json);
    // The same from an object of a list answer read in place (see flat_json.h).
    [[nodiscard]] static UserObject fromMysqlDatabase(const JsonObjectRef &json);
    [[nodiscard]] OrderedJsonObject toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const UserObject &) const = default;
};

} // namespace brivane
