#pragma once

#include "db/database.hpp"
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
  // The bytes one record of the user takes now (0 when there is none).
  [[nodiscard]] std::int64_t bytesOf(RecordKind kind, std::int64_t id) const;
  // After a create or update, inside its transaction: the write changed the
  // account's storage by `delta` bytes. A write that adds bytes beyond the
  // budget is refused (and rolled back); one that adds none never is.
  void requireStorage(std::int64_t delta);

  // The bytes of the user's rows of `kind` that match `where`, an SQL
  // condition in which ":id" stands for `id` (e.g. "client_id = :id").
  [[nodiscard]] static std::int64_t bytesWhere(soci::session& sql, Dialect dialect, RecordKind kind,
                                               std::int64_t userId, const std::string& where, std::int64_t id);
  // Before a delete, inside its transaction: the rows going (cascades
  // included) take `bytes`.
  static void released(soci::session& sql, std::int64_t userId, std::int64_t bytes);
  // The bytes all the account's records take: their text's UTF-8 bytes and
  // a fixed amount a row. users.stored_bytes keeps this running total, so
  // that a write costs no scan of the account; NULL there (a new column, or
  // set by an operator) makes the next write count afresh.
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
