#pragma once

#include "model/ordered_json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace brivane {

class JsonObjectRef;

class Currency
{
public:
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<QString> code;
    std::optional<QString> symbols; // the display symbol, e.g. "$"

    [[nodiscard]] static Currency fromMysqlDatabase(const QJsonObject &json);
    // The same from an object of a list answer read in place (see flat_json.h).
    [[nodiscard]] static Currency fromMysqlDatabase(const JsonObjectRef &json);
    [[nodiscard]] OrderedJsonObject toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const Currency &) const = default;
};

} // namespace brivane
