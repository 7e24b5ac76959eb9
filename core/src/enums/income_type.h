#pragma once

#include <QString>

namespace brivane {

// Direction of a transaction. Only the service sends it; the client encodes
// the direction in the sign of the price instead.
enum class IncomeType { income, outcome };

[[nodiscard]] IncomeType incomeTypeFromJson(const QString &text);
[[nodiscard]] QString toString(IncomeType type);

} // namespace brivane
