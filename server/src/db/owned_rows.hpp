#pragma once

#include "db/database.hpp"

#include <cstdint>
#include <optional>
#include <string>

// The one writer of the rows a user owns (clients, projects, transactions,
// logs): a record's columns are listed once, in its Fields type, and both its
// creation and its change bind them through the same code.
//
// A Fields type has `static constexpr const char* table`, `columns` (an array
// of column names) and `bind(soci::statement&)`, which binds one value per
// column in the same order.
namespace brivane::db {

using Id = std::int64_t;

// The revision a write stamps on the rows it makes or changes: the user's
// data revision, which the write raised first thing in its transaction
// (App::writeRecords), so no two writes of one user share one and a later
// commit always carries a higher one. ":wu" is the user's id.
inline constexpr const char* kWriteRevision = "(SELECT w.data_revision FROM users w WHERE w.id = :wu)";

// "INSERT INTO table (user_id, c1, ..., revision) VALUES (...) RETURNING id"
// without `id`, else "UPDATE table SET c1 = ..., ..., revision = ... WHERE
// id = :id AND user_id = :u"; both stamp the write's revision.
// Returns the row's id.
[[nodiscard]] std::string saveStatement(const char* table, const char* const* columns, std::size_t count, bool insert);

template <class Fields>
Id saveOwned(soci::session& sql, Id userId, std::optional<Id> id, Fields fields)
{
  static const std::string insert =
      saveStatement(Fields::table, Fields::columns.data(), Fields::columns.size(), true);
  static const std::string update =
      saveStatement(Fields::table, Fields::columns.data(), Fields::columns.size(), false);
  long long user = userId, row = id.value_or(0);
  long long writer = userId;
  soci::statement st(sql);
  if (!id)
    st.exchange(soci::use(user));
  fields.bind(st);
  st.exchange(soci::use(writer));
  if (id) {
    st.exchange(soci::use(row));
    st.exchange(soci::use(user));
  } else {
    st.exchange(soci::into(row));
  }
  st.alloc();
  st.prepare(id ? update : insert);
  st.define_and_bind();
  st.execute(true);
  return row;
}

// True when row `id` of `table` exists and belongs to the user. Another
// user's row and a missing one give the same answer.
[[nodiscard]] bool ownsRow(soci::session& sql, const char* table, Id userId, Id id);
// The revision of the user's row `id` of `table`; nothing when there is none.
[[nodiscard]] std::optional<std::int64_t> revisionOf(soci::session& sql, const char* table, Id userId, Id id);
// Deletes the user's row `id` of `table` (the schema cascades the rest).
void deleteOwned(soci::session& sql, const char* table, Id userId, Id id);

} // namespace brivane::db
