#include "db/clients.hpp"

#include "db/json_text.hpp"
#include "db/owned_rows.hpp"
#include "db/quotas.hpp"
#include "db/sync.hpp"

namespace brivane::db::clients {
namespace json = boost::json;
using namespace json_text;

namespace {

struct ClientRow {
  Nullable<long long> id;
  Nullable<std::string> name, whatsapp, email, phone, twitter, linkedin, instagram, note;
  void bind(soci::statement& st)
  {
    into(st, id);
    for (auto* c : {&name, &whatsapp, &email, &phone, &twitter, &linkedin, &instagram, &note})
      into(st, *c);
  }
  void write(std::string& out) const
  {
    out += '{';
    integer(out, "id", id);
    text(out, "name", name);
    text(out, "whatsapp", whatsapp);
    text(out, "email", email);
    text(out, "phone", phone);
    text(out, "twitter", twitter);
    text(out, "linkedin", linkedin);
    text(out, "instagram", instagram);
    text(out, "private_note", note);
    out += '}';
  }
};

const std::string kQuery = "SELECT c.id, c.name, c.whatsapp, c.email, c.phone, c.twitter, c.linkedin, c.instagram, "
                           "c.private_note FROM clients c WHERE c.user_id = :u";

} // namespace

void Fields::bind(soci::statement& st)
{
  for (auto* c : {&name, &whatsapp, &email, &phone, &twitter, &linkedin, &instagram, &note})
    st.exchange(soci::use(c->value, c->ind));
}

std::string listBody(soci::session& sql, Id userId)
{
  return db::listBody<ClientRow>(sql, kQuery + " ORDER BY c.id", userId);
}

json::array list(soci::session& sql, Id userId) { return fetch<ClientRow>(sql, kQuery + " ORDER BY c.id", userId); }

std::optional<json::object> find(soci::session& sql, Id userId, Id id)
{
  return fetchOne<ClientRow>(sql, kQuery + " AND c.id = :id", userId, id);
}

void changed(soci::session& sql, Id userId, std::int64_t after, std::int64_t upTo, const ChangedRecord& each)
{
  static const std::string query =
      withRevision(kQuery, "c") + " AND c.revision > :a AND c.revision <= :b ORDER BY c.revision, c.id";
  forEachChanged<ClientRow>(sql, query, userId, after, upTo, each);
}

bool owns(soci::session& sql, Id userId, Id id) { return ownsRow(sql, Fields::table, userId, id); }

Id save(soci::session& sql, Id userId, std::optional<Id> id, const Fields& fields)
{
  return saveOwned(sql, userId, id, fields);
}

bool remove(soci::session& sql, Id userId, Id id)
{
  using quotas::RecordKind;
  if (!owns(sql, userId, id))
    return false;
  const std::string ofClient = "project_id IN (SELECT id FROM projects WHERE client_id = :id)";
  quotas::release(sql, userId,
                  quotas::bytesWhere(sql, RecordKind::Client, userId, "id = :id", id) +
                      quotas::bytesWhere(sql, RecordKind::Project, userId, "client_id = :id", id) +
                      quotas::bytesWhere(sql, RecordKind::Transaction, userId, ofClient, id) +
                      quotas::bytesWhere(sql, RecordKind::Log, userId, ofClient, id));
  const std::int64_t now = unixNow();
  sync::bury(sql, userId, RecordKind::Client, "id = :id", id, now);
  sync::bury(sql, userId, RecordKind::Project, "client_id = :id", id, now);
  sync::bury(sql, userId, RecordKind::Transaction, ofClient, id, now);
  sync::bury(sql, userId, RecordKind::Log, ofClient, id, now);
  // Cascades to the client's projects and, through them, their transactions and logs.
  deleteOwned(sql, Fields::table, userId, id);
  return true;
}

} // namespace brivane::db::clients
