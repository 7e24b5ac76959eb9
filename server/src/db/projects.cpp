/*
 * Reads and writes the project rows of one user. Reads go through ProjectRow and kProjectQuery,
 * whose join supplies the client's name, while writes take the plain columns of Fields through
 * saveOwned. remove() also accounts for the transactions and logs that the delete takes along, so
 * it has to run as one transaction.
 */
#include "db/projects.hpp"

#include "db/json_text.hpp"
#include "db/owned_rows.hpp"
#include "db/project_row.hpp"
#include "db/quotas.hpp"
#include "db/sync.hpp"

namespace brivane::db::projects {
namespace json = boost::json;

// Follows Fields::columns, not the order of the members or of ProjectRow::bind. Two text values
// swapped here would land in each other's columns without an error.
void Fields::bind(soci::statement& st)
{
  st.exchange(soci::use(clientId.value, clientId.ind));
  st.exchange(soci::use(name.value, name.ind));
  st.exchange(soci::use(startDate.value, startDate.ind));
  st.exchange(soci::use(endDate.value, endDate.ind));
  st.exchange(soci::use(note.value, note.ind));
  st.exchange(soci::use(hourlyRate.value, hourlyRate.ind));
  st.exchange(soci::use(totalBudget.value, totalBudget.ind));
  st.exchange(soci::use(currency.value, currency.ind));
  st.exchange(soci::use(currencySymbol.value, currencySymbol.ind));
  st.exchange(soci::use(status.value, status.ind));
}

std::string listBody(soci::session& sql, Id userId)
{
  return db::listBody<ProjectRow>(sql, kProjectQuery + " ORDER BY p.id", userId);
}

json::array list(soci::session& sql, Id userId)
{
  return fetch<ProjectRow>(sql, kProjectQuery + " ORDER BY p.id", userId);
}

std::optional<json::object> find(soci::session& sql, Id userId, Id id)
{
  return fetchOne<ProjectRow>(sql, kProjectQuery + " AND p.id = :id", userId, id);
}

void changed(soci::session& sql, Id userId, std::int64_t after, std::int64_t upTo, const ChangedRecord& each)
{
  // The alias keeps "revision" and "id" tied to the projects table in the join. The lower bound is
  // exclusive: after = 5, upTo = 8 covers 6 to 8.
  static const std::string query =
      withRevision(kProjectQuery, "p") + " AND p.revision > :a AND p.revision <= :b ORDER BY p.revision, p.id";
  forEachChanged<ProjectRow>(sql, query, userId, after, upTo, each);
}

bool owns(soci::session& sql, Id userId, Id id) { return ownsRow(sql, Fields::table, userId, id); }

Id save(soci::session& sql, Id userId, std::optional<Id> id, const Fields& fields)
{
  return saveOwned(sql, userId, id, fields);
}

bool remove(soci::session& sql, Id userId, Id id)
{
  using quotas::RecordKind;
  // Checked first, so a project that is missing or another user's leaves the byte total and the
  // other tables untouched.
  if (!owns(sql, userId, id))
    return false;
  // Its transactions and logs go with it (the schema cascades).
  quotas::release(sql, userId,
                  quotas::bytesWhere(sql, RecordKind::Project, userId, "id = :id", id) +
                      quotas::bytesWhere(sql, RecordKind::Transaction, userId, "project_id = :id", id) +
                      quotas::bytesWhere(sql, RecordKind::Log, userId, "project_id = :id", id));
  // One time for all three calls, so the project and its dependent rows carry the same moment.
  const std::int64_t now = unixNow();
  sync::bury(sql, userId, RecordKind::Project, "id = :id", id, now);
  sync::bury(sql, userId, RecordKind::Transaction, "project_id = :id", id, now);
  sync::bury(sql, userId, RecordKind::Log, "project_id = :id", id, now);
  // Comes last: the byte counts above select rows by project_id, and once the cascade has run they
  // would find none.
  deleteOwned(sql, Fields::table, userId, id);
  return true;
}

} // namespace brivane::db::projects
