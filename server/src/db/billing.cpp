/*
 * Lists and stores two kinds of billing settings, rounding rules per project and billable choices
 * per log, and returns them as JSON. The setters first ask the projects or logs module whether the
 * user owns the record, then write, and build their answer with the same helper as the lists, so
 * both have one shape. The answer is made from the arguments, not read back from the table.
 */
#include "db/billing.hpp"

#include "db/logs.hpp"
#include "db/projects.hpp"

namespace brivane::db::billing {
namespace json = boost::json;

namespace {

json::object ruleJson(long long projectId, const ProjectRule& r)
{
  return json::object{{"project_id", projectId},
                      {"rounding_mode", r.mode},
                      {"rounding_minutes", r.minutes},
                      {"rounding_scope", r.scope},
                      {"billable_default", r.billableDefault}};
}

// An absent choice is written as an explicit null, so the key is there in every answer. Rows from
// logChoices() hold true or false; null comes only from clearing a choice in setLogBillable().
json::object choiceJson(long long logId, std::optional<bool> billable)
{
  json::object out{{"log_id", logId}};
  if (billable)
    out["billable"] = *billable;
  else
    out["billable"] = nullptr;
  return out;
}

} // namespace

json::array projectRules(soci::session& sql, Id userId)
{
  long long uid = userId, projectId = 0, minutes = 0, billableDefault = 0;
  std::string mode, scope;
  soci::statement st = (sql.prepare << "SELECT project_id, rounding_mode, rounding_minutes, rounding_scope, "
                                       "billable_default FROM project_billing WHERE user_id = :u ORDER BY project_id",
                        soci::into(projectId), soci::into(mode), soci::into(minutes), soci::into(scope),
                        soci::into(billableDefault), soci::use(uid));
  // execute(false) runs the query without fetching, which leaves the first row for the loop;
  // execute(true) would fetch it early and the loop would skip it.
  st.execute(false);
  json::array out;
  // Each fetch() overwrites the same bound variables, so a row has to be copied into the array
  // before the next one.
  while (st.fetch())
    out.push_back(ruleJson(projectId, ProjectRule{mode, minutes, scope, billableDefault != 0}));
  return out;
}

json::array logChoices(soci::session& sql, Id userId)
{
  long long uid = userId, logId = 0, billable = 0;
  soci::statement st =
      (sql.prepare << "SELECT log_id, billable FROM log_billing WHERE user_id = :u ORDER BY log_id",
       soci::into(logId), soci::into(billable), soci::use(uid));
  st.execute(false);
  json::array out;
  while (st.fetch())
    out.push_back(choiceJson(logId, billable != 0));
  return out;
}

std::optional<json::object> setProjectRule(soci::session& sql, Id userId, Id projectId, const ProjectRule& rule)
{
  // This check must come before the write: the conflict key is project_id alone, so the upsert
  // would otherwise change a rule whatever user it belongs to. On conflict user_id keeps its
  // stored value.
  if (!projects::owns(sql, userId, projectId))
    return std::nullopt;
  long long pid = projectId, uid = userId, minutes = rule.minutes, billableDefault = rule.billableDefault ? 1 : 0;
  std::string mode = rule.mode, scope = rule.scope;
  sql << "INSERT INTO project_billing (project_id, user_id, rounding_mode, rounding_minutes, rounding_scope, "
         "billable_default) VALUES (:p, :u, :m, :n, :s, :b) ON CONFLICT (project_id) DO UPDATE SET "
         "rounding_mode = excluded.rounding_mode, rounding_minutes = excluded.rounding_minutes, "
         "rounding_scope = excluded.rounding_scope, billable_default = excluded.billable_default",
      soci::use(pid), soci::use(uid), soci::use(mode), soci::use(minutes), soci::use(scope),
      soci::use(billableDefault);
  return ruleJson(projectId, rule);
}

std::optional<json::object> setLogBillable(soci::session& sql, Id userId, Id logId, std::optional<bool> billable)
{
  if (!logs::owns(sql, userId, logId))
    return std::nullopt;
  long long lid = logId, uid = userId;
  // No choice means no row, so clearing deletes it; clearing a log that has none is harmless and
  // gives the same answer.
  if (!billable) {
    sql << "DELETE FROM log_billing WHERE log_id = :l AND user_id = :u", soci::use(lid), soci::use(uid);
    return choiceJson(logId, std::nullopt);
  }
  // false is stored as a row with 0, which is a choice of its own and differs from having no row.
  long long value = *billable ? 1 : 0;
  sql << "INSERT INTO log_billing (log_id, user_id, billable) VALUES (:l, :u, :b) "
         "ON CONFLICT (log_id) DO UPDATE SET billable = excluded.billable",
      soci::use(lid), soci::use(uid), soci::use(value);
  return choiceJson(logId, billable);
}

} // namespace brivane::db::billing
