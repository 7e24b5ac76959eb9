// Work logs of the signed-in user.
#include "api/record_helpers.hpp"
#include "api/validation.hpp"
#include "db/logs.hpp"
#include "db/projects.hpp"

namespace brivane {
namespace json = boost::json;

namespace {

// Ten years of 366 days: 316,224,000 seconds, which the error message states as 87,840 hours.
constexpr std::int64_t kMaxSeconds = 10LL * 366 * 24 * 3600;

using Fields = db::logs::Fields;
const RecordStore<Fields> kStore{RecordKind::Log, db::logs::owns, db::logs::save, db::logs::find, db::logs::remove};

// A missing project or duration leaves its field unset, but finish() refuses such a body, so save
// can rely on both being there.
Fields readLog(const json::object& body)
{
  FieldReader f(body);
  Fields in;
  if (auto p = f.integer(field::project, true))
    in.projectId.set(*p);
  // Zero is allowed, and so is the maximum itself. A value out of range is still stored below, but
  // the error added here keeps it from getting past finish().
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

StoredRecord save(App& app, std::int64_t uid, std::optional<std::int64_t> id, const Fields& in,
                  const WriteGuard& guard)
{
  return saveRecord(
      app, kStore, uid, id, in, guard,
      [&](const AccountQuota& q) { q.requireFits(field::workNote, in.title, true); },
      [&](soci::session& sql) {
        // The project id comes from the body, so it may name a project of another user or none at
        // all. Both give 422, as a wrong field value, rather than the 404 of a missing record.
        // Without this check a log could be attached to someone else's project.
        if (!db::projects::owns(sql, uid, in.projectId.value))
          throw HttpError(422, std::vector<Text>{Text(Msg::UnknownProject)});
      });
}

Response list(App& app, RouteContext& ctx)
{
  // The kind must stay paired with the logs' own list function, since cached texts are found by
  // user, kind and revision.
  return app.listAnswer(ctx, ListCache::Kind::Logs, db::logs::listBody);
}

Response get(App& app, RouteContext& ctx) { return getRecord(app, ctx, kStore); }

Response create(App& app, RouteContext& ctx)
{
  // The one creation the client expects as 201.
  return createRecord(app, ctx, kStore, 201, readLog, save);
}

Response update(App& app, RouteContext& ctx) { return updateRecord(app, ctx, readLog, save); }

Response remove(App& app, RouteContext& ctx) { return removeRecord(app, ctx, kStore, Msg::WorkLogDeleted); }

} // namespace

void registerLogRoutes(Router& r, App& app)
{
  auto bind = binder(app);
  r.add(Method::Get, "/logs", bind(list));
  r.add(Method::Get, "/logs/{}", bind(get));
  r.add(Method::Post, "/logs", bind(create));
  r.add(Method::Put, "/logs/{}", bind(update));
  r.add(Method::Delete, "/logs/{}", bind(remove));
}

} // namespace brivane
