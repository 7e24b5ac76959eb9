#pragma once

#include "db/database.hpp"
#include "settings.hpp"

#include <cstdint>
#include <optional>
#include <string>

// What an account keeps and may keep: the account_quotas overrides, the
// record counts and the running total of stored bytes (users.stored_bytes).
namespace brivane::db::quotas {

using Id = std::int64_t;

enum class RecordKind { Client, Project, Transaction, Log, Suggestion };

// The table the records of `kind` live in.
[[nodiscard]] const char* tableOf(RecordKind kind);

// The server's defaults, overridden by the account's row of account_quotas
// (a NULL or negative column keeps the default).
[[nodiscard]] QuotaLimits limits(soci::session& sql, const QuotaLimits& defaults, Id userId);
// The user's records of `kind`.
[[nodiscard]] std::int64_t count(soci::session& sql, RecordKind kind, Id userId);

struct RecentSuggestions {
  std::int64_t count = 0;
  std::optional<std::int64_t> oldest; // created_at of the earliest one
};
// The user's suggestions created after `since` (Unix seconds).
[[nodiscard]] RecentSuggestions suggestionsSince(soci::session& sql, Id userId, std::int64_t since);

// The bytes of the user's rows of `kind` that match `where`, an SQL
// condition in which ":id" stands for `id` (e.g. "client_id = :id"): their
// text's UTF-8 bytes and a fixed amount a row.
[[nodiscard]] std::int64_t bytesWhere(soci::session& sql, RecordKind kind, Id userId, const std::string& where,
                                      Id id);
// The bytes one record of the user takes now (0 when there is none).
[[nodiscard]] std::int64_t bytesOf(soci::session& sql, RecordKind kind, Id userId, Id id);
// The bytes all the account's records take, counted afresh.
[[nodiscard]] std::int64_t storageUsed(soci::session& sql, Id userId);

// Before a delete, inside its transaction: the rows going take `bytes`.
void release(soci::session& sql, Id userId, std::int64_t bytes);
// Adds `delta` to the running total in place (so that two writes of one
// account at once cannot both start from the same total) and returns the
// new total; nothing when the total is unknown (NULL).
[[nodiscard]] std::optional<std::int64_t> addStored(soci::session& sql, Id userId, std::int64_t delta);
void setStored(soci::session& sql, Id userId, std::int64_t bytes);

} // namespace brivane::db::quotas
