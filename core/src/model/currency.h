#pragma once

#include "model/ordered_json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace brivane {

class Currency
{
public:
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<QString> code;
    std::optional<QString> symbols; // the display symbol, e.g. "$"

    [[nodiscard]] static Currency fromMysqlDatabase(const QJsonObject &json);
    [[nodiscard]] OrderedJsonObject toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const Currency &) const = default;
};

} // namespace brivane
