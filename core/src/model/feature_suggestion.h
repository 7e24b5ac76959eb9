#pragma once

#include "model/ordered_json.h"
#include "model/user_object.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace brivane {

class JsonObjectRef;

class FeatureSuggestion
{
public:
    std::optional<qint64> id;
    std::optional<UserObject> userObject;
    std::optional<QString> title;
    std::optional<QString> description;
    qint64 count = 0;
    bool isVoted = false;

    [[nodiscard]] static FeatureSuggestion fromMysqlDatabase(const QJsonObject &json);
    // The same from an object of a list answer read in place (see flat_json.h).
    [[nodiscard]] static FeatureSuggestion fromMysqlDatabase(const JsonObjectRef &json);
    [[nodiscard]] OrderedJsonObject toJson() const;

    // The author's address with most of it hidden, or "Anonym".
    [[nodiscard]] QString getUserEmail() const;
    [[nodiscard]] QString toString() const;
};

} // namespace brivane
