// Clients of the signed-in user.
#include "api/record_helpers.hpp"
#include "api/validation.hpp"
#include "db/clients.hpp"

namespace brivane {
namespace json = boost::json;

namespace {

using Fields = db::clients::Fields;
// The shared helpers reach the client functions of the database through this table. The entries
// are positional: owns, save, find, remove.
const RecordStore<Fields> kStore{RecordKind::Client, db::clients::owns, db::clients::save, db::clients::find,
                                 db::clients::remove};

// Errors gather in the FieldReader while every field is read, and finish() turns them into a
// refusal, so it must run before the fields are returned.
Fields readClient(const json::object& body)
{
  FieldReader f(body);
  Fields in;
  // Only the name is required; a body without any of the other fields still passes.
  in.name = param(f.text(field::clientName, 200, true));
  in.whatsapp = param(f.text(field::whatsapp, 100));
  in.email = param(f.text(field::clientEmail, 254));
  in.phone = param(f.text(field::phone, 100));
  in.twitter = param(f.text(field::twitter, 500));
  in.linkedin = param(f.text(field::linkedin, 500));
  in.instagram = param(f.text(field::instagram, 500));
  in.note = param(f.text(field::note, 10000));
  f.finish();
  return in;
}

// Serves both create and update, hence the optional id. A field added to readClient needs its own
// line in the quota check here as well.
StoredRecord save(App& app, std::int64_t uid, std::optional<std::int64_t> id, const Fields& in,
                  const WriteGuard& guard)
{
  // The account's quota for the texts of the record.
  auto texts = [&](const AccountQuota& q) {
    q.requireFits(field::clientName, in.name, false);
    q.requireFits(field::whatsapp, in.whatsapp, false);
    q.requireFits(field::clientEmail, in.email, false);
    q.requireFits(field::phone, in.phone, false);
    q.requireFits(field::twitter, in.twitter, false);
    q.requireFits(field::linkedin, in.linkedin, false);
    q.requireFits(field::instagram, in.instagram, false);
    q.requireFits(field::note, in.note, true);
  };
  // The last callback is empty because a client refers to no other record whose ownership would
  // need checking.
  return saveRecord(app, kStore, uid, id, in, guard, texts, [](soci::session&) {});
}

Response list(App& app, RouteContext& ctx)
{
  // The kind is part of the cache key, so it must match the list function: with another kind, two
  // lists of one user would share an entry.
  return app.listAnswer(ctx, ListCache::Kind::Clients, db::clients::listBody);
}

Response get(App& app, RouteContext& ctx) { return getRecord(app, ctx, kStore); }

Response create(App& app, RouteContext& ctx)
{
  return createRecord(app, ctx, kStore, 200, readClient, save);
}

// Takes no store, unlike the other handlers, because save already names it.
Response update(App& app, RouteContext& ctx) { return updateRecord(app, ctx, readClient, save); }

// Its projects and, through them, their transactions and logs go with it.
Response remove(App& app, RouteContext& ctx) { return removeRecord(app, ctx, kStore, Msg::ClientDeleted); }

} // namespace

void registerClientRoutes(Router& r, App& app)
{
  auto bind = binder(app);
  r.add(Method::Get, "/clients", bind(list));
  r.add(Method::Get, "/clients/{}", bind(get));
  r.add(Method::Post, "/clients", bind(create));
  r.add(Method::Put, "/clients/{}", bind(update));
  r.add(Method::Delete, "/clients/{}", bind(remove));
}

} // namespace brivane
