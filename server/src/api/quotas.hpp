#pragma once

#include "db/quotas.hpp"
#include "messages.hpp"
#include "settings.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace brivane {

using RecordKind = db::quotas::RecordKind;

// What one account may keep, read inside the write transaction that is about
// to add to it: the server's defaults, overridden by the account's row of
// account_quotas (a NULL column keeps the default). Every check throws the
// refusal the client shows: 413 for a count, size or budget the account has
// reached, 429 for the suggestions of the last 24 hours.
class AccountQuota {
public:
  AccountQuota(soci::session& sql, const QuotaLimits& defaults, std::int64_t userId);

  [[nodiscard]] const QuotaLimits& limits() const { return m_limits; }

  // Before adding one record of `kind`.
  void requireRoomFor(RecordKind kind);
  // Before adding a suggestion: the ones of the last 24 hours.
  void requireSuggestionToday();
  // A text of a record; `note` for the notes, else any other text.
  void requireFits(const Field& field, const Nullable<std::string>& value, bool note) const;
  void requireFits(const Field& field, const std::optional<std::string>& value, bool note) const;
  // The bytes one record of the user takes now (0 when there is none).
  [[nodiscard]] std::int64_t bytesOf(RecordKind kind, std::int64_t id) const;
  // After a create or update, inside its transaction: the write changed the
  // account's storage by `delta` bytes. A write that adds bytes beyond the
  // budget is refused (and rolled back); one that adds none never is.
  // users.stored_bytes keeps the running total, so that a write costs no
  // scan of the account; NULL there (a new column, or set by an operator)
  // makes the write count afresh.
  void requireStorage(std::int64_t delta);

private:
  soci::session& m_sql;
  std::int64_t m_userId;
  QuotaLimits m_limits;
};

} // namespace brivane
