// Projects of the signed-in user.
#include "api/json_util.hpp"
#include "api/record_helpers.hpp"
#include "db/records.hpp"
#include "api/validation.hpp"

namespace brivane {
namespace json = boost::json;

namespace {

struct ProjectInput {
  Nullable<long long> clientId;
  Nullable<std::string> name, startDate, endDate, note, currency, currencySymbol, status;
  Nullable<double> hourlyRate, totalBudget;
};

ProjectInput readProject(const json::object& body)
{
  FieldReader f(body);
  ProjectInput in;
  in.name = param(f.text(field::projectName, 200, true));
  if (auto c = f.integer(field::client))
    in.clientId.set(*c);
  in.startDate = param(f.dateTime(field::startDate));
  in.endDate = param(f.dateTime(field::endDate));
  in.note = param(f.text(field::note, 10000));
  in.hourlyRate = param(f.number(field::hourlyRate));
  in.totalBudget = param(f.number(field::totalBudget));
  in.currency = param(f.text(field::currency, 16));
  in.currencySymbol = param(f.text(field::currencySymbol, 16));
  // An unset status (the client writes null) means an active project.
  in.status.set(f.oneOf(field::status, {&choice::active, &choice::passive}).value_or(std::string(choice::active.value)));
  f.finish();
  return in;
}

// A project may only point at a client of the same user.
void checkClient(soci::session& sql, std::int64_t uid, const ProjectInput& in)
{
  if (!in.clientId.isNull() && !records::ownsClient(sql, uid, in.clientId.value))
    throw HttpError(422, std::vector<Text>{Text(Msg::UnknownClient)});
}

// The account's quota for the texts of the record.
void checkTexts(const AccountQuota& q, const ProjectInput& in)
{
  q.requireFits(field::projectName, in.name, false);
  q.requireFits(field::note, in.note, true);
  q.requireFits(field::currency, in.currency, false);
  q.requireFits(field::currencySymbol, in.currencySymbol, false);
}

Response list(App& app, RouteContext& ctx)
{
  return app.listAnswer(ctx, ListCache::Kind::Projects, records::projectsBody);
}

Response get(App& app, RouteContext& ctx)
{
  const auto uid = app.authenticate(ctx);
  const auto id = pathId(ctx.params.at(0));
  auto project = app.db().read([&](soci::session& sql) { return records::project(sql, uid, id); });
  if (!project)
    throw notFound();
  return jsonResponse(200, json::object{{"data", std::move(*project)}});
}

Response create(App& app, RouteContext& ctx)
{
  const auto uid = app.authenticate(ctx);
  ProjectInput in = readProject(app.parseBody(ctx.request));
  json::object project = app.writeRecords(uid, [&](soci::session& sql) {
    AccountQuota quota = app.quota(sql, uid);
    quota.requireRoomFor(RecordKind::Project);
    checkTexts(quota, in);
    checkClient(sql, uid, in);
    long long id = 0, user = uid;
    sql << "INSERT INTO projects (user_id, client_id, name, start_date, end_date, private_note, hourly_rate, "
           "total_budget, currency, currency_symbol, status) VALUES (:u, :c, :n, :sd, :ed, :note, :hr, :tb, :cur, "
           ":sym, :st) RETURNING id",
        soci::use(user), soci::use(in.clientId.value, in.clientId.ind), soci::use(in.name.value, in.name.ind),
        soci::use(in.startDate.value, in.startDate.ind), soci::use(in.endDate.value, in.endDate.ind),
        soci::use(in.note.value, in.note.ind), soci::use(in.hourlyRate.value, in.hourlyRate.ind),
        soci::use(in.totalBudget.value, in.totalBudget.ind), soci::use(in.currency.value, in.currency.ind),
        soci::use(in.currencySymbol.value, in.currencySymbol.ind), soci::use(in.status.value, in.status.ind),
        soci::into(id);
    quota.requireStorage(quota.bytesOf(RecordKind::Project, id));
    return *records::project(sql, uid, id);
  });
  return jsonResponse(200, json::object{{"data", std::move(project)}});
}

Response update(App& app, RouteContext& ctx)
{
  const auto uid = app.authenticate(ctx);
  const auto id = pathId(ctx.params.at(0));
  ProjectInput in = readProject(app.parseBody(ctx.request));
  json::object project = app.writeRecords(uid, [&](soci::session& sql) {
    AccountQuota quota = app.quota(sql, uid);
    checkTexts(quota, in);
    const std::int64_t before = quota.bytesOf(RecordKind::Project, id);
    if (!records::ownsProject(sql, uid, id))
      throw notFound();
    checkClient(sql, uid, in);
    long long pid = id, user = uid;
    sql << "UPDATE projects SET client_id = :c, name = :n, start_date = :sd, end_date = :ed, private_note = :note, "
           "hourly_rate = :hr, total_budget = :tb, currency = :cur, currency_symbol = :sym, status = :st "
           "WHERE id = :id AND user_id = :u",
        soci::use(in.clientId.value, in.clientId.ind), soci::use(in.name.value, in.name.ind),
        soci::use(in.startDate.value, in.startDate.ind), soci::use(in.endDate.value, in.endDate.ind),
        soci::use(in.note.value, in.note.ind), soci::use(in.hourlyRate.value, in.hourlyRate.ind),
        soci::use(in.totalBudget.value, in.totalBudget.ind), soci::use(in.currency.value, in.currency.ind),
        soci::use(in.currencySymbol.value, in.currencySymbol.ind), soci::use(in.status.value, in.status.ind),
        soci::use(pid), soci::use(user);
    quota.requireStorage(quota.bytesOf(RecordKind::Project, id) - before);
    return *records::project(sql, uid, id);
  });
  return jsonResponse(200, json::object{{"data", std::move(project)}});
}

Response remove(App& app, RouteContext& ctx)
{
  const auto uid = app.authenticate(ctx);
  const auto id = pathId(ctx.params.at(0));
  (void)app.parseBody(ctx.request);
  app.writeRecords(uid, [&](soci::session& sql) {
    if (!records::ownsProject(sql, uid, id))
      throw notFound();
    long long pid = id, user = uid;
    // Cascades to the project's transactions and logs.
    // Its transactions and logs go with it.
    const Dialect d = app.db().dialect();
    AccountQuota::released(sql, uid,
                           AccountQuota::bytesWhere(sql, d, RecordKind::Project, uid, "id = :id", id) +
                               AccountQuota::bytesWhere(sql, d, RecordKind::Transaction, uid, "project_id = :id", id) +
                               AccountQuota::bytesWhere(sql, d, RecordKind::Log, uid, "project_id = :id", id));
    sql << "DELETE FROM projects WHERE id = :id AND user_id = :u", soci::use(pid), soci::use(user);
  });
  return jsonResponse(200, json::object{{"result", true}, {"message", say(Msg::ProjectDeleted, ctx.language)}});
}

} // namespace

void registerProjectRoutes(Router& r, App& app)
{
  auto bind = binder(app);
  r.add("GET", "/projects", bind(list));
  r.add("GET", "/projects/{}", bind(get));
  r.add("POST", "/projects", bind(create));
  r.add("PUT", "/projects/{}", bind(update));
  r.add("DELETE", "/projects/{}", bind(remove));
}

} // namespace brivane
