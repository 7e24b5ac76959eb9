#pragma once

#include "db/database.hpp"
#include "db/json_text.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The work logs table: every query is scoped to one user.
namespace brivane::db::logs {

using Id = std::int64_t;

// The columns a user writes.
struct Fields {
  Nullable<long long> projectId, second;
  Nullable<std::string> date, title;
  static constexpr const char* table = "logs";
  static constexpr std::array<const char*, 4> columns{"project_id", "second", "date", "title"};
  void bind(soci::statement& st);
};

// {"data": [logs]} as text, newest first, built in one pass.
[[nodiscard]] std::string listBody(soci::session& sql, Id userId);
[[nodiscard]] boost::json::array list(soci::session& sql, Id userId);
[[nodiscard]] std::optional<boost::json::object> find(soci::session& sql, Id userId, Id id);
// One project's logs with from <= date <= to ("YYYY-MM-DD"), oldest first.
[[nodiscard]] boost::json::array ofProject(soci::session& sql, Id userId, Id projectId, const std::string& from,
                                           const std::string& to);
// The user's records whose revision is in (after, upTo], by revision.
void changed(soci::session& sql, Id userId, std::int64_t after, std::int64_t upTo, const ChangedRecord& each);
[[nodiscard]] bool owns(soci::session& sql, Id userId, Id id);
// Creates the log (no `id`) or changes the user's log `id`; returns its id.
Id save(soci::session& sql, Id userId, std::optional<Id> id, const Fields& fields);
// Deletes the user's log, releasing the bytes it took; false when the user
// has no such log.
[[nodiscard]] bool remove(soci::session& sql, Id userId, Id id);

} // namespace brivane::db::logs
