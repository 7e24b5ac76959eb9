#pragma once

#include "database.hpp"
#include "messages.hpp"
#include "settings.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace brivane {

enum class RecordKind { Client, Project, Transaction, Log, Suggestion };

// What one account may keep, read inside the write transaction that is about
// to add to it: the server's defaults, overridden by the account's row of
// account_quotas (a NULL column keeps the default). Every check throws the
// refusal the client shows: 413 for a count, size or budget the account has
// reached, 429 for the suggestions of the last 24 hours.
class AccountQuota {
public:
  AccountQuota(soci::session& sql, Dialect dialect, const QuotaLimits& defaults, std::int64_t userId);

  [[nodiscard]] const QuotaLimits& limits() const { return m_limits; }

  // Before adding one record of `kind`.
  void requireRoomFor(RecordKind kind);
  // Before adding a suggestion: the ones of the last 24 hours.
  void requireSuggestionToday();
  // A text of a record; `note` for the notes, else any other text.
  void requireFits(const Field& field, const Nullable<std::string>& value, bool note) const;
  void requireFits(const Field& field, const std::optional<std::string>& value, bool note) const;
  // After the write, inside its transaction: the account's records must fit
  // the storage budget, else the write is refused (and rolled back).
  void requireStorage();

  // The bytes the account's records take (their text, and a fixed amount a row).
  [[nodiscard]] static std::int64_t storageUsed(soci::session& sql, Dialect dialect, std::int64_t userId);

private:
  soci::session& m_sql;
  Dialect m_dialect;
  std::int64_t m_userId;
  QuotaLimits m_limits;
};

// The limits of one account as they apply (defaults and overrides merged).
[[nodiscard]] QuotaLimits accountLimits(soci::session& sql, const QuotaLimits& defaults, std::int64_t userId);

} // namespace brivane
