#pragma once

#include "db/database.hpp"
#include "db/json_text.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The projects table: every query is scoped to one user.
namespace brivane::db::projects {

using Id = std::int64_t;

// The columns a user writes.
struct Fields {
  Nullable<long long> clientId;
  Nullable<std::string> name, startDate, endDate, note, currency, currencySymbol, status;
  Nullable<double> hourlyRate, totalBudget;
  static constexpr const char* table = "projects";
  static constexpr std::array<const char*, 10> columns{
      "client_id",    "name",     "start_date",      "end_date", "private_note", "hourly_rate",
      "total_budget", "currency", "currency_symbol", "status"};
  void bind(soci::statement& st);
};

// {"data": [projects]} as text, built in one pass (see json_text.hpp).
[[nodiscard]] std::string listBody(soci::session& sql, Id userId);
[[nodiscard]] boost::json::array list(soci::session& sql, Id userId);
[[nodiscard]] std::optional<boost::json::object> find(soci::session& sql, Id userId, Id id);
// The user's records whose revision is in (after, upTo], by revision.
void changed(soci::session& sql, Id userId, std::int64_t after, std::int64_t upTo, const ChangedRecord& each);
[[nodiscard]] bool owns(soci::session& sql, Id userId, Id id);
// Creates the project (no `id`) or changes the user's project `id`; returns its id.
Id save(soci::session& sql, Id userId, std::optional<Id> id, const Fields& fields);
// Deletes the user's project with its transactions and logs, releasing the
// bytes they took; false when the user has no such project.
[[nodiscard]] bool remove(soci::session& sql, Id userId, Id id);

} // namespace brivane::db::projects
