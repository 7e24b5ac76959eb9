#pragma once

#include "db/database.hpp"
#include "db/json_text.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The transactions table: every query is scoped to one user. A transaction
// comes out with its currency and project nested.
namespace brivane::db::transactions {

using Id = std::int64_t;

// The columns a user writes. The sign of `price` carries the direction.
struct Fields {
  Nullable<long long> projectId, currencyId;
  Nullable<std::string> name, status, date;
  Nullable<double> price;
  static constexpr const char* table = "transactions";
  static constexpr std::array<const char*, 6> columns{"project_id", "currency_id", "name", "price", "status", "date"};
  void bind(soci::statement& st);
};

// {"data": [transactions]} as text, newest first, built in one pass.
[[nodiscard]] std::string listBody(soci::session& sql, Id userId);
[[nodiscard]] boost::json::array list(soci::session& sql, Id userId);
[[nodiscard]] std::optional<boost::json::object> find(soci::session& sql, Id userId, Id id);
// The user's records whose revision is in (after, upTo], by revision.
void changed(soci::session& sql, Id userId, std::int64_t after, std::int64_t upTo, const ChangedRecord& each);
[[nodiscard]] bool owns(soci::session& sql, Id userId, Id id);
// Creates the transaction (no `id`) or changes the user's transaction `id`;
// returns its id. The only writer of a transaction row.
Id save(soci::session& sql, Id userId, std::optional<Id> id, const Fields& fields);
// Deletes the user's transaction, releasing the bytes it took; false when
// the user has no such transaction.
[[nodiscard]] bool remove(soci::session& sql, Id userId, Id id);

} // namespace brivane::db::transactions
