// Clients of the signed-in user.
#include "api/json_util.hpp"
#include "api/record_helpers.hpp"
#include "db/records.hpp"
#include "api/validation.hpp"

namespace brivane {
namespace json = boost::json;

namespace {

struct ClientInput {
  Nullable<std::string> name, whatsapp, email, phone, twitter, linkedin, instagram, note;
};

ClientInput readClient(const json::object& body)
{
  FieldReader f(body);
  ClientInput in;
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

// The account's quota for the texts of the record.
void checkTexts(const AccountQuota& q, const ClientInput& in)
{
  q.requireFits(field::clientName, in.name, false);
  q.requireFits(field::whatsapp, in.whatsapp, false);
  q.requireFits(field::clientEmail, in.email, false);
  q.requireFits(field::phone, in.phone, false);
  q.requireFits(field::twitter, in.twitter, false);
  q.requireFits(field::linkedin, in.linkedin, false);
  q.requireFits(field::instagram, in.instagram, false);
  q.requireFits(field::note, in.note, true);
}

Response list(App& app, RouteContext& ctx)
{
  return app.listAnswer(ctx, ListCache::Kind::Clients, records::clientsBody);
}

Response get(App& app, RouteContext& ctx)
{
  const auto uid = app.authenticate(ctx);
  const auto id = pathId(ctx.params.at(0));
  auto client = app.db().read([&](soci::session& sql) { return records::client(sql, uid, id); });
  if (!client)
    throw notFound();
  return jsonResponse(200, json::object{{"data", std::move(*client)}});
}

Response create(App& app, RouteContext& ctx)
{
  const auto uid = app.authenticate(ctx);
  ClientInput in = readClient(app.parseBody(ctx.request)); // "id" (the client's placeholder) is ignored
  json::object client = app.writeRecords(uid, [&](soci::session& sql) {
    AccountQuota quota = app.quota(sql, uid);
    quota.requireRoomFor(RecordKind::Client);
    checkTexts(quota, in);
    long long id = 0, user = uid;
    sql << "INSERT INTO clients (user_id, name, whatsapp, email, phone, twitter, linkedin, instagram, private_note) "
           "VALUES (:u, :n, :w, :e, :p, :t, :l, :i, :note) RETURNING id",
        soci::use(user), soci::use(in.name.value, in.name.ind), soci::use(in.whatsapp.value, in.whatsapp.ind),
        soci::use(in.email.value, in.email.ind), soci::use(in.phone.value, in.phone.ind),
        soci::use(in.twitter.value, in.twitter.ind), soci::use(in.linkedin.value, in.linkedin.ind),
        soci::use(in.instagram.value, in.instagram.ind), soci::use(in.note.value, in.note.ind), soci::into(id);
    quota.requireStorage(quota.bytesOf(RecordKind::Client, id));
    return *records::client(sql, uid, id);
  });
  return jsonResponse(200, json::object{{"data", std::move(client)}});
}

Response update(App& app, RouteContext& ctx)
{
  const auto uid = app.authenticate(ctx);
  const auto id = pathId(ctx.params.at(0));
  ClientInput in = readClient(app.parseBody(ctx.request));
  json::object client = app.writeRecords(uid, [&](soci::session& sql) {
    AccountQuota quota = app.quota(sql, uid);
    checkTexts(quota, in);
    const std::int64_t before = quota.bytesOf(RecordKind::Client, id);
    if (!records::ownsClient(sql, uid, id))
      throw notFound();
    long long cid = id, user = uid;
    sql << "UPDATE clients SET name = :n, whatsapp = :w, email = :e, phone = :p, twitter = :t, linkedin = :l, "
           "instagram = :i, private_note = :note WHERE id = :id AND user_id = :u",
        soci::use(in.name.value, in.name.ind), soci::use(in.whatsapp.value, in.whatsapp.ind),
        soci::use(in.email.value, in.email.ind), soci::use(in.phone.value, in.phone.ind),
        soci::use(in.twitter.value, in.twitter.ind), soci::use(in.linkedin.value, in.linkedin.ind),
        soci::use(in.instagram.value, in.instagram.ind), soci::use(in.note.value, in.note.ind), soci::use(cid),
        soci::use(user);
    quota.requireStorage(quota.bytesOf(RecordKind::Client, id) - before);
    return *records::client(sql, uid, id);
  });
  return jsonResponse(200, json::object{{"data", std::move(client)}});
}

Response remove(App& app, RouteContext& ctx)
{
  const auto uid = app.authenticate(ctx);
  const auto id = pathId(ctx.params.at(0));
  (void)app.parseBody(ctx.request); // the client sends the whole record; only the path counts
  app.writeRecords(uid, [&](soci::session& sql) {
    if (!records::ownsClient(sql, uid, id))
      throw notFound();
    long long cid = id, user = uid;
    const Dialect d = app.db().dialect();
    const std::string ofClient = "project_id IN (SELECT id FROM projects WHERE client_id = :id)";
    AccountQuota::released(sql, uid,
                           AccountQuota::bytesWhere(sql, d, RecordKind::Client, uid, "id = :id", id) +
                               AccountQuota::bytesWhere(sql, d, RecordKind::Project, uid, "client_id = :id", id) +
                               AccountQuota::bytesWhere(sql, d, RecordKind::Transaction, uid, ofClient, id) +
                               AccountQuota::bytesWhere(sql, d, RecordKind::Log, uid, ofClient, id));
    // Cascades to the client's projects and, through them, their transactions and logs.
    sql << "DELETE FROM clients WHERE id = :id AND user_id = :u", soci::use(cid), soci::use(user);
  });
  return jsonResponse(200, json::object{{"result", true}, {"message", say(Msg::ClientDeleted, ctx.language)}});
}

} // namespace

void registerClientRoutes(Router& r, App& app)
{
  auto bind = binder(app);
  r.add("GET", "/clients", bind(list));
  r.add("GET", "/clients/{}", bind(get));
  r.add("POST", "/clients", bind(create));
  r.add("PUT", "/clients/{}", bind(update));
  r.add("DELETE", "/clients/{}", bind(remove));
}

} // namespace brivane
