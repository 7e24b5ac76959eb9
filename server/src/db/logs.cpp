/*
 * Reads and writes the log rows of one user. The reads extend kQuery and turn each LogRow into
 * JSON, mostly through the row templates, which bind parameters by position. save() hands the
 * values to saveOwned, which calls Fields::bind. remove() adjusts the stored bytes and calls
 * sync::bury before deleting, so its steps belong in one transaction.
 */
#include "db/logs.hpp"

#include "db/json_text.hpp"
#include "db/owned_rows.hpp"
#include "db/quotas.hpp"
#include "db/sync.hpp"

namespace brivane::db::logs {
namespace json = boost::json;
using namespace json_text;

namespace {

struct LogRow {
  Nullable<long long> id, projectId, second;
  Nullable<std::string> date, title;
  // Follows the column order of kQuery, as SOCI fills the fields by position; for changed(),
  // Revised binds the revision ahead of these.
  void bind(soci::statement& st)
  {
    into(st, id);
    into(st, projectId);
    into(st, second);
    into(st, date);
    into(st, title);
  }
  void write(std::string& out) const
  {
    out += '{';
    integer(out, "id", id);
    integer(out, "project_id", projectId);
    integer(out, "second", second);
    text(out, "date", date);
    text(out, "title", title);
    out += '}';
  }
};

// Ends inside its WHERE clause so that callers can append " AND ..." or an ORDER BY, and must
// start with "SELECT ", which withRevision() cuts off by length.
const std::string kQuery = "SELECT id, project_id, second, date, title FROM logs WHERE user_id = :u";

} // namespace

// Same order as Fields::columns, whose position i becomes placeholder ":v" + i in the saved
// statement.
void Fields::bind(soci::statement& st)
{
  st.exchange(soci::use(projectId.value, projectId.ind));
  st.exchange(soci::use(second.value, second.ind));
  st.exchange(soci::use(date.value, date.ind));
  st.exchange(soci::use(title.value, title.ind));
}

std::string listBody(soci::session& sql, Id userId)
{
  return db::listBody<LogRow>(sql, kQuery + " ORDER BY date DESC, id DESC", userId);
}

json::array list(soci::session& sql, Id userId)
{
  return fetch<LogRow>(sql, kQuery + " ORDER BY date DESC, id DESC", userId);
}

std::optional<json::object> find(soci::session& sql, Id userId, Id id)
{
  return fetchOne<LogRow>(sql, kQuery + " AND id = :id", userId, id);
}

json::array ofProject(soci::session& sql, Id userId, Id projectId, const std::string& from, const std::string& to)
{
  // Bound by hand because forEachRow takes only integer parameters and the dates are strings. The
  // statement refers to these locals, so they must outlive the fetch loop.
  LogRow row;
  long long uid = userId, pid = projectId;
  std::string f = from, t = to;
  soci::statement st = (sql.prepare << kQuery + " AND project_id = :p AND date >= :f AND date <= :t ORDER BY date, id",
                        soci::into(row.id.value, row.id.ind), soci::into(row.projectId.value, row.projectId.ind),
                        soci::into(row.second.value, row.second.ind), soci::into(row.date.value, row.date.ind),
                        soci::into(row.title.value, row.title.ind), soci::use(uid), soci::use(pid), soci::use(f),
                        soci::use(t));
  st.execute(false);
  json::array out;
  while (st.fetch())
    out.push_back(parsed(row));
  return out;
}

void changed(soci::session& sql, Id userId, std::int64_t after, std::int64_t upTo, const ChangedRecord& each)
{
  // With after = 5 and upTo = 8 this finds revisions 6, 7 and 8; the id orders rows sharing a
  // revision.
  static const std::string query =
      withRevision(kQuery, "") + " AND revision > :a AND revision <= :b ORDER BY revision, id";
  forEachChanged<LogRow>(sql, query, userId, after, upTo, each);
}

bool owns(soci::session& sql, Id userId, Id id) { return ownsRow(sql, Fields::table, userId, id); }

Id save(soci::session& sql, Id userId, std::optional<Id> id, const Fields& fields)
{
  return saveOwned(sql, userId, id, fields);
}

bool remove(soci::session& sql, Id userId, Id id)
{
  if (!owns(sql, userId, id))
    return false;
  // Measured while the row still exists: after the delete bytesOf would return 0 and nothing would
  // be released.
  quotas::release(sql, userId, quotas::bytesOf(sql, quotas::RecordKind::Log, userId, id));
  sync::bury(sql, userId, quotas::RecordKind::Log, "id = :id", id, unixNow());
  deleteOwned(sql, Fields::table, userId, id);
  return true;
}

} // namespace brivane::db::logs
