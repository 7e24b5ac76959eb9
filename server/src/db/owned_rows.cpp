/*
 * Builds the SQL that saveOwned binds and runs, and holds the lookups and the delete for a single
 * owned row. Table and column names are spliced into the text, as they cannot be bound, so they
 * must come from constants such as Fields::table.
 */
#include "db/owned_rows.hpp"

namespace brivane::db {

// The placeholders stand in the order saveOwned binds: user, values, writer for an insert; values,
// writer, row, user for an update. For logs, "second" is column 1 and becomes "second = :v1" in
// the update.
std::string saveStatement(const char* table, const char* const* columns, std::size_t count, bool insert)
{
  std::string sql;
  if (insert) {
    sql = std::string("INSERT INTO ") + table + " (user_id";
    for (std::size_t i = 0; i < count; ++i)
      sql += std::string(", ") + columns[i];
    sql += ", revision) VALUES (:u";
    for (std::size_t i = 0; i < count; ++i)
      sql += ", :v" + std::to_string(i);
    return sql + ", " + kWriteRevision + ") RETURNING id";
  }
  sql = std::string("UPDATE ") + table + " SET ";
  for (std::size_t i = 0; i < count; ++i)
    sql += std::string(i ? ", " : "") + columns[i] + " = :v" + std::to_string(i);
  return sql + ", revision = " + kWriteRevision + " WHERE id = :id AND user_id = :u";
}

bool ownsRow(soci::session& sql, const char* table, Id userId, Id id)
{
  long long n = 0, uid = userId, rid = id;
  sql << std::string("SELECT COUNT(*) FROM ") + table + " WHERE id = :id AND user_id = :u", soci::into(n),
      soci::use(rid), soci::use(uid);
  return n > 0;
}

std::optional<std::int64_t> revisionOf(soci::session& sql, const char* table, Id userId, Id id)
{
  long long revision = 0, uid = userId, rid = id;
  soci::indicator ind = soci::i_null;
  sql << std::string("SELECT revision FROM ") + table + " WHERE id = :id AND user_id = :u", soci::into(revision, ind),
      soci::use(rid), soci::use(uid);
  // A missing row and a NULL revision both give nothing.
  if (!sql.got_data() || ind != soci::i_ok)
    return std::nullopt;
  return revision;
}

void deleteOwned(soci::session& sql, const char* table, Id userId, Id id)
{
  long long uid = userId, rid = id;
  sql << std::string("DELETE FROM ") + table + " WHERE id = :id AND user_id = :u", soci::use(rid), soci::use(uid);
}

} // namespace brivane::db
