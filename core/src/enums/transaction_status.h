#pragma once

#include <QString>

#include <optional>

namespace brivane {

enum class TransactionStatus { pending, paid, canceled };

// "Pending", "Paid", "Canceled"; any other text reads as pending.
[[nodiscard]] TransactionStatus transactionStatusFromJson(const QString &text);
[[nodiscard]] QString transactionStatusToJson(TransactionStatus status);
[[nodiscard]] QString toString(TransactionStatus status);
// Display text in the current language; empty for an unset status.
[[nodiscard]] QString translation(std::optional<TransactionStatus> status);

} // namespace brivane
