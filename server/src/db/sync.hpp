#pragma once

#include "db/database.hpp"
#include "db/quotas.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What lets a client that worked without the service catch up exactly:
// tombstones of deleted records, the keys of creations already made, and
// each user's revision counters.
namespace brivane::db::sync {

using Id = std::int64_t;
using quotas::RecordKind;

// The kinds of record the changes feed carries, in the order it lists the
// entries of one revision.
inline constexpr RecordKind kSyncedKinds[] = {RecordKind::Client, RecordKind::Project, RecordKind::Transaction,
                                              RecordKind::Log};

// "client", "project", "transaction", "log": the kind as the wire and the
// tables name it.
[[nodiscard]] const char* kindName(RecordKind kind);
[[nodiscard]] std::optional<RecordKind> kindNamed(std::string_view name);

// Inside a deleting write, before the rows go: a tombstone with the write's
// revision for each of the user's rows of `kind` matching `where`, an SQL
// condition on that kind's table in which ":id" stands for `id`
// (e.g. "client_id = :id").
void bury(soci::session& sql, Id userId, RecordKind kind, const std::string& where, Id id, std::int64_t at);

struct Revisions {
  std::int64_t current = 0; // users.data_revision: the last write that committed
  std::int64_t pruned = 0;  // the newest revision among the pruned tombstones
};
// Nothing when the account is gone.
[[nodiscard]] std::optional<Revisions> revisions(soci::session& sql, Id userId);

struct Creation {
  RecordKind kind;
  Id recordId = 0;
};
// What the user's creation with `key` made, if it was made.
[[nodiscard]] std::optional<Creation> created(soci::session& sql, Id userId, const std::string& key);
// Inside the creating write: `key` made this record. A second row for the
// same key fails on the primary key (a creation that lost a race).
void rememberCreation(soci::session& sql, Id userId, const std::string& key, const Creation& creation,
                      std::int64_t at);

// Deletes the tombstones and creation keys dated before `before` (Unix
// seconds), raising each affected user's pruned revision to the newest
// tombstone removed. Returns the rows deleted.
std::int64_t pruneHistory(soci::session& sql, std::int64_t before);

} // namespace brivane::db::sync
