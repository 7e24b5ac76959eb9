// Projects of the signed-in user.
#include "api/record_helpers.hpp"
#include "api/validation.hpp"
#include "db/clients.hpp"
#include "db/projects.hpp"

namespace brivane {
namespace json = boost::json;

namespace {

using Fields = db::projects::Fields;
// The initialisers follow the member order of RecordStore: kind, owns, save, find, remove. owns
// and remove have the same signature, so swapping those two would still compile and make the
// ownership check delete the record.
const RecordStore<Fields> kStore{RecordKind::Project, db::projects::owns, db::projects::save, db::projects::find,
                                 db::projects::remove};

// Used for both POST and PUT, so an optional field missing from the body ends up null here, not at
// its former value; nothing is merged with the stored record.
Fields readProject(const json::object& body)
{
  FieldReader f(body);
  Fields in;
  in.name = param(f.text(field::projectName, 200, true));
  // With no client in the body the id stays null, and save then skips its ownership check.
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

// Hands two checks to saveRecord, which runs them inside the write transaction: texts before the
// record is looked for, client after its existence and revision are settled. A PUT to a missing
// project is therefore answered 404 even when its client is unknown too.
StoredRecord save(App& app, std::int64_t uid, std::optional<std::int64_t> id, const Fields& in,
                  const WriteGuard& guard)
{
  // The account's quota for the texts of the record.
  auto texts = [&](const AccountQuota& q) {
    q.requireFits(field::projectName, in.name, false);
    // The note alone passes true, which selects the limit for notes; the others count as ordinary
    // texts.
    q.requireFits(field::note, in.note, true);
    q.requireFits(field::currency, in.currency, false);
    q.requireFits(field::currencySymbol, in.currencySymbol, false);
  };
  // A project may only point at a client of the same user.
  auto client = [&](soci::session& sql) {
    if (!in.clientId.isNull() && !db::clients::owns(sql, uid, in.clientId.value))
      throw HttpError(422, std::vector<Text>{Text(Msg::UnknownClient)});
  };
  return saveRecord(app, kStore, uid, id, in, guard, texts, client);
}

Response list(App& app, RouteContext& ctx)
{
  return app.listAnswer(ctx, ListCache::Kind::Projects, db::projects::listBody);
}

Response get(App& app, RouteContext& ctx) { return getRecord(app, ctx, kStore); }

Response create(App& app, RouteContext& ctx)
{
  // The 200 is also the status of a repeated creation with the same Idempotency-Key.
  return createRecord(app, ctx, kStore, 200, readProject, save);
}

// No store is passed, since updateRecord reaches it only through save.
Response update(App& app, RouteContext& ctx) { return updateRecord(app, ctx, readProject, save); }

// Its transactions and logs go with it.
Response remove(App& app, RouteContext& ctx) { return removeRecord(app, ctx, kStore, Msg::ProjectDeleted); }

} // namespace

void registerProjectRoutes(Router& r, App& app)
{
  auto bind = binder(app);
  r.add(Method::Get, "/projects", bind(list));
  // The id filling {} is what the shared handlers read as ctx.params.at(0).
  r.add(Method::Get, "/projects/{}", bind(get));
  r.add(Method::Post, "/projects", bind(create));
  r.add(Method::Put, "/projects/{}", bind(update));
  r.add(Method::Delete, "/projects/{}", bind(remove));
}

} // namespace brivane
