/*
 * Holds one client as optional values, so a missing text stays distinct from an empty one,
 * together with its conversions from and to JSON.
 */
#pragma once

#include "model/ordered_json.h"
#include "model/tag.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace brivane {

class JsonObjectRef;

class Client
{
public:
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<QString> whatsapp;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> twitter;
    std::optional<QString> linkedin;
    std::optional<QString> instagram;
    std::optional<QString> privateNote;
    // Neither fromMysqlDatabase nor toJson touches tags or detailLoaded, so a freshly read client
    // has no tags and detailLoaded is false.
    std::vector<Tag> tags;
    bool detailLoaded = false;

    [[nodiscard]] static Client fromMysqlDatabase(const QJsonObject &json);
    // The same from an object of a list answer read in place (see flat_json.h).
    [[nodiscard]] static Client fromMysqlDatabase(const JsonObjectRef &json);
    [[nodiscard]] OrderedJsonObject toJson() const;
    [[nodiscard]] QString toString() const;
};

} // namespace brivane
