#pragma once

#include "db/database.hpp"
#include "db/quotas.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The changes feed: what changed in one user's records after a revision,
// read from the records' revision columns and the tombstones.
namespace brivane::db::changes {

using Id = std::int64_t;
using quotas::RecordKind;

struct Entry {
  RecordKind kind;
  Id id = 0;
  std::int64_t revision = 0;
  std::optional<std::string> record; // the record's text as the lists write it; nothing for a deletion
};

struct Page {
  // The revision the client has caught up to with this page: the highest
  // one it holds when more follow, else `upTo`.
  std::int64_t revision = 0;
  bool more = false;
  std::vector<Entry> entries; // by revision, then kind (client, project, transaction, log), then id
};

// The entries with since < revision <= upTo, at most `limit` of them, never
// splitting one revision's entries across pages: a page ends before a
// revision that does not fit in whole, and holds a revision larger than the
// limit alone and in whole. `upTo` must be the user's data revision as read
// before this call: every write up to it has committed, so none is missed.
[[nodiscard]] Page page(soci::session& sql, Id userId, std::int64_t since, std::int64_t upTo, std::size_t limit);

} // namespace brivane::db::changes
