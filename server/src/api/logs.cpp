// Work logs of the signed-in user.
#include "api/json_util.hpp"
#include "api/record_helpers.hpp"
#include "db/records.hpp"
#include "api/validation.hpp"

namespace brivane {
namespace json = boost::json;

namespace {

constexpr std::int64_t kMaxSeconds = 10LL * 366 * 24 * 3600;

struct LogInput {
  Nullable<long long> projectId, second;
  Nullable<std::string> date, title;
};

LogInput readLog(const json::object& body)
{
  FieldReader f(body);
  LogInput in;
  if (auto p = f.integer(field::project, true))
    in.projectId.set(*p);
  if (auto s = f.integer(field::duration, true)) {
    if (*s < 0 || *s > kMaxSeconds)
      f.addError(Text(Msg::DurationOutOfRange, {&field::duration, kMaxSeconds / 3600}));
    in.second.set(*s);
  }
  in.date = param(f.day(field::date, true));
  in.title = param(f.text(field::workNote, 1000));
  f.finish();
  return in;
}

void checkProject(soci::session& sql, std::int64_t uid, const LogInput& in)
{
  if (!records::ownsProject(sql, uid, in.projectId.value))
    throw HttpError(422, std::vector<Text>{Text(Msg::UnknownProject)});
}

bool ownsLog(soci::session& sql, long long uid, long long id)
{
  long long n = 0;
  sql << "SELECT COUNT(*) FROM logs WHERE id = :id AND user_id = :u", soci::into(n), soci::use(id), soci::use(uid);
  return n > 0;
}

// The account's quota for the texts of the record.
void checkTexts(const AccountQuota& q, const LogInput& in)
{
  q.requireFits(field::workNote, in.title, true);
}

Response list(App& app, RouteContext& ctx)
{
  return app.listAnswer(ctx, ListCache::Kind::Logs, records::logsBody);
}

Response get(App& app, RouteContext& ctx)
{
  const auto uid = app.authenticate(ctx);
  const auto id = pathId(ctx.params.at(0));
  auto l = app.db().read([&](soci::session& sql) { return records::log(sql, uid, id); });
  if (!l)
    throw notFound();
  return jsonResponse(200, json::object{{"data", std::move(*l)}});
}

Response create(App& app, RouteContext& ctx)
{
  const auto uid = app.authenticate(ctx);
  LogInput in = readLog(app.parseBody(ctx.request));
  json::object l = app.writeRecords(uid, [&](soci::session& sql) {
    AccountQuota quota = app.quota(sql, uid);
    quota.requireRoomFor(RecordKind::Log);
    checkTexts(quota, in);
    checkProject(sql, uid, in);
    long long id = 0, user = uid;
    sql << "INSERT INTO logs (user_id, project_id, second, date, title) VALUES (:u, :p, :s, :d, :t) RETURNING id",
        soci::use(user), soci::use(in.projectId.value, in.projectId.ind), soci::use(in.second.value, in.second.ind),
        soci::use(in.date.value, in.date.ind), soci::use(in.title.value, in.title.ind), soci::into(id);
    quota.requireStorage(quota.bytesOf(RecordKind::Log, id));
    return *records::log(sql, uid, id);
  });
  // The one creation the client expects as 201.
  return jsonResponse(201, json::object{{"data", std::move(l)}});
}

Response update(App& app, RouteContext& ctx)
{
  const auto uid = app.authenticate(ctx);
  const auto id = pathId(ctx.params.at(0));
  LogInput in = readLog(app.parseBody(ctx.request));
  json::object l = app.writeRecords(uid, [&](soci::session& sql) {
    AccountQuota quota = app.quota(sql, uid);
    checkTexts(quota, in);
    const std::int64_t before = quota.bytesOf(RecordKind::Log, id);
    long long lid = id, user = uid;
    if (!ownsLog(sql, user, lid))
      throw notFound();
    checkProject(sql, uid, in);
    sql << "UPDATE logs SET project_id = :p, second = :s, date = :d, title = :t WHERE id = :id AND user_id = :u",
        soci::use(in.projectId.value, in.projectId.ind), soci::use(in.second.value, in.second.ind),
        soci::use(in.date.value, in.date.ind), soci::use(in.title.value, in.title.ind), soci::use(lid),
        soci::use(user);
    quota.requireStorage(quota.bytesOf(RecordKind::Log, id) - before);
    return *records::log(sql, uid, id);
  });
  return jsonResponse(200, json::object{{"data", std::move(l)}});
}

Response remove(App& app, RouteContext& ctx)
{
  const auto uid = app.authenticate(ctx);
  const auto id = pathId(ctx.params.at(0));
  (void)app.parseBody(ctx.request);
  app.writeRecords(uid, [&](soci::session& sql) {
    long long lid = id, user = uid;
    if (!ownsLog(sql, user, lid))
      throw notFound();
    AccountQuota::released(
        sql, uid, AccountQuota::bytesWhere(sql, app.db().dialect(), RecordKind::Log, uid, "id = :id", id));
    sql << "DELETE FROM logs WHERE id = :id AND user_id = :u", soci::use(lid), soci::use(user);
  });
  return jsonResponse(200, json::object{{"result", true}, {"message", say(Msg::WorkLogDeleted, ctx.language)}});
}

} // namespace

void registerLogRoutes(Router& r, App& app)
{
  auto bind = binder(app);
  r.add("GET", "/logs", bind(list));
  r.add("GET", "/logs/{}", bind(get));
  r.add("POST", "/logs", bind(create));
  r.add("PUT", "/logs/{}", bind(update));
  r.add("DELETE", "/logs/{}", bind(remove));
}

} // namespace brivane
