// Data exports: the full export (one JSON document), a project's work logs
// (CSV) and the token-addressed download of both.
#include "api/json_util.hpp"
#include "log.hpp"
#include "api/record_helpers.hpp"
#include "db/accounts.hpp"
#include "db/billing.hpp"
#include "db/clients.hpp"
#include "db/exports.hpp"
#include "db/logs.hpp"
#include "db/projects.hpp"
#include "db/quotas.hpp"
#include "db/suggestions.hpp"
#include "db/transactions.hpp"
#include "api/validation.hpp"

#include <boost/json/serialize.hpp>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace brivane {
namespace json = boost::json;

namespace {

constexpr int kExportFormatVersion = 1;

std::string today()
{
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

std::string isoNow()
{
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// Stores the file and answers its download address. Only the hash of the
// address's secret part is kept, like a session token.
Response publish(App& app, const Request& request, const App::SessionInfo& session, db::exports::File file)
{
  const std::int64_t userId = session.userId;
  const std::string token = crypto::randomToken(32);
  const std::string fileName = file.fileName;
  const long long now = unixNow();
  db::exports::NewExport e{crypto::sha256Hex(token), userId, std::move(file), now + app.settings().exportTtlSeconds,
                           session.tokenHash,
                           std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count()};
  app.db().write([&](soci::session& sql) {
    db::exports::deleteExpired(sql, now);
    // Each export is a full copy of the account's data: only the newest few
    // are kept. The user's row lock makes two exports at once take turns.
    (void)db::accounts::lock(sql, userId);
    const std::int64_t kept = db::quotas::limits(sql, app.settings().quotas, userId).exportsKept;
    db::exports::keepNewest(sql, userId, std::max<std::int64_t>(kept, 1) - 1);
    // Tied to the sign-in: ending it (sign-out, password change) deletes the file.
    db::exports::store(sql, e);
  });
  const std::string url = app.publicBase(request) + "/api/exports/" + token + "/" + fileName;
  return jsonResponse(200, json::object{{"export_data_url", url}, {"result", true}});
}

Response exportData(App& app, RouteContext& ctx)
{
  const App::SessionInfo session = app.session(ctx);
  const auto uid = session.userId;
  // An export reads every record of the account: the costliest request there is.
  app.exportRateLimit(uid);
  // One snapshot: every list read inside one transaction.
  json::object doc = app.db().write([&](soci::session& sql) {
    return json::object{{"format", "brivane-export"},
                        {"version", kExportFormatVersion},
                        {"exported_at", isoNow()},
                        {"user", signedInUser(sql, uid)},
                        {"clients", db::clients::list(sql, uid)},
                        {"projects", db::projects::list(sql, uid)},
                        {"transactions", db::transactions::list(sql, uid)},
                        {"logs", db::logs::list(sql, uid)},
                        {"billing", json::object{{"projects", db::billing::projectRules(sql, uid)},
                                                 {"logs", db::billing::logChoices(sql, uid)}}},
                        {"feature_suggestions", db::suggestions::by(sql, uid)}};
  });
  return publish(app, ctx.request, session,
                 {"brivane-export-" + today() + ".json", "application/json; charset=utf-8", json::serialize(doc)});
}

// RFC 4180 quoting; a cell that a spreadsheet would run as a formula gets a
// leading apostrophe.
std::string csvCell(const std::string& v)
{
  std::string cell = v;
  if (!cell.empty() && (cell[0] == '=' || cell[0] == '+' || cell[0] == '-' || cell[0] == '@' || cell[0] == '\t' ||
                        cell[0] == '\r'))
    cell.insert(0, "'");
  if (cell.find_first_of(",\"\r\n") == std::string::npos)
    return cell;
  std::string out = "\"";
  for (char c : cell) {
    if (c == '"')
      out += '"';
    out += c;
  }
  return out + "\"";
}

std::string duration(std::int64_t seconds)
{
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return buf;
}

Response exportProjectLogs(App& app, RouteContext& ctx)
{
  const App::SessionInfo session = app.session(ctx);
  const auto uid = session.userId;
  app.exportRateLimit(uid);
  FieldReader f(app.parseBody(ctx.request));
  const auto projectId = f.integer(field::project, true);
  const auto from = f.day(field::startDate, true);
  const auto to = f.day(field::endDate, true);
  if (from && to && *from > *to)
    f.addError(Text(Msg::StartAfterEnd));
  f.finish();

  std::string csv = "id,date,project_id,project_name,seconds,duration,title\r\n";
  std::string projectName;
  app.db().read([&](soci::session& sql) {
    const auto project = db::projects::find(sql, uid, *projectId);
    if (!project)
      throw notFound();
    if (const json::value& name = project->at("name"); name.is_string())
      projectName = name.as_string();
    for (const json::value& v : db::logs::ofProject(sql, uid, *projectId, *from, *to)) {
      const json::object& l = v.as_object();
      const std::int64_t secs = l.at("second").is_int64() ? l.at("second").as_int64() : 0;
      csv += std::to_string(l.at("id").as_int64()) + "," + std::string(l.at("date").as_string()) + "," +
             std::to_string(*projectId) + "," + csvCell(projectName) + "," + std::to_string(secs) + "," +
             duration(secs) + "," + (l.at("title").is_string() ? csvCell(std::string(l.at("title").as_string())) : "") +
             "\r\n";
    }
  });
  return publish(app, ctx.request, session,
                 {"brivane-work-logs-" + std::to_string(*projectId) + "-" + *from + "-to-" + *to + ".csv",
                  "text/csv; charset=utf-8", std::move(csv)});
}

// No token needed: the desktop client hands this address to the web
// browser. The secret in the address is the authorisation; it expires.
Response download(App& app, RouteContext& ctx)
{
  const std::string& token = ctx.params.at(0);
  const std::string& name = ctx.params.at(1);
  const HttpError gone(404, Text(Msg::DownloadGone));
  if (token.size() > 100)
    throw gone;
  const std::string hash = crypto::sha256Hex(token);
  const long long now = unixNow();
  auto file = app.db().read([&](soci::session& sql) { return db::exports::find(sql, hash, now); });
  if (!file || file->fileName != name)
    throw gone;
  // Downloaded: the copy has served its purpose. (A HEAD request leaves it.)
  if (!ctx.request.head)
    app.db().write([&](soci::session& sql) { db::exports::remove(sql, hash); });
  Response r;
  r.contentType = file->contentType;
  r.body = std::move(file->content);
  r.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + file->fileName + "\"");
  return r;
}

} // namespace

void registerExportRoutes(Router& r, App& app)
{
  auto bind = binder(app);
  r.add(Method::Get, "/export-data", bind(exportData));
  r.add(Method::Post, "/export-log-data-project", bind(exportProjectLogs));
  r.add(Method::Get, "/exports/{}/{}", bind(download));
}

} // namespace brivane
