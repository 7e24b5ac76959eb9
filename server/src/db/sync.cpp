/*
 * Turns record kinds into stored names and back, and keeps tombstones, creation keys and revision
 * counters in SQL. A deleting write calls bury while its rows still exist and a creating write
 * calls rememberCreation; created and revisions read the results back. pruneHistory later clears
 * old entries and moves pruned_revision up to cover them.
 */
#include "db/sync.hpp"

#include "db/owned_rows.hpp"

namespace brivane::db::sync {

const char* kindName(RecordKind kind)
{
  switch (kind) {
  case RecordKind::Client: return "client";
  case RecordKind::Project: return "project";
  case RecordKind::Transaction: return "transaction";
  case RecordKind::Log: return "log";
  case RecordKind::Suggestion: break;
  }
  return "suggestion";
}

std::optional<RecordKind> kindNamed(std::string_view name)
{
  // Searches the synced kinds alone, so "suggestion" gives nothing although kindName produces it;
  // created() turns that nothing back into Suggestion.
  for (RecordKind kind : kSyncedKinds)
    if (name == kindName(kind))
      return kind;
  return std::nullopt;
}

void bury(soci::session& sql, Id userId, RecordKind kind, const std::string& where, Id id, std::int64_t at)
{
  const long long writer = userId, uid = userId, rid = id, when = at;
  const std::string name = kindName(kind);
  // Values bind by position: the second one, writer, fills the placeholder inside kWriteRevision,
  // between :k and :at. `where` is pasted in as SQL text and must hold exactly one placeholder,
  // since rid is bound last.
  sql << std::string("INSERT INTO tombstones (user_id, kind, record_id, revision, deleted_at) "
                     "SELECT user_id, :k, id, ") +
             kWriteRevision + ", :at FROM " + quotas::tableOf(kind) + " WHERE user_id = :u AND " + where,
      soci::use(name), soci::use(writer), soci::use(when), soci::use(uid), soci::use(rid);
}

std::optional<Revisions> revisions(soci::session& sql, Id userId)
{
  Revisions out;
  long long current = 0, pruned = 0;
  const long long uid = userId;
  sql << "SELECT data_revision, pruned_revision FROM users WHERE id = :u", soci::into(current), soci::into(pruned),
      soci::use(uid);
  if (!sql.got_data())
    return std::nullopt;
  out.current = current;
  out.pruned = pruned;
  return out;
}

std::optional<Creation> created(soci::session& sql, Id userId, const std::string& key)
{
  const long long uid = userId;
  std::string kind;
  long long recordId = 0;
  sql << "SELECT kind, record_id FROM idempotency_keys WHERE user_id = :u AND idempotency_key = :k",
      soci::into(kind), soci::into(recordId), soci::use(uid), soci::use(key);
  if (!sql.got_data())
    return std::nullopt;
  // A kind this version does not know cannot be this request's kind.
  return Creation{kindNamed(kind).value_or(RecordKind::Suggestion), recordId};
}

void rememberCreation(soci::session& sql, Id userId, const std::string& key, const Creation& creation,
                      std::int64_t at)
{
  const long long uid = userId, rid = creation.recordId, when = at;
  const std::string kind = kindName(creation.kind);
  sql << "INSERT INTO idempotency_keys (user_id, idempotency_key, kind, record_id, created_at) "
         "VALUES (:u, :k, :kind, :r, :at)",
      soci::use(uid), soci::use(key), soci::use(kind), soci::use(rid), soci::use(when);
}

std::int64_t pruneHistory(soci::session& sql, std::int64_t before)
{
  const long long cut = before;
  // The newest pruned tombstone only ever grows, whatever order instances
  // with slightly different clocks prune in.
  auto newest = [](const char* param) {
    return std::string("(SELECT MAX(t.revision) FROM tombstones t WHERE t.user_id = users.id AND t.deleted_at < ") +
           param + ")";
  };
  // With pruned_revision 7, expired tombstones up to revision 12 raise it to 12, while a newest of
  // 5 leaves the row alone. Each use of the cut has its own placeholder and its own bound value.
  sql << "UPDATE users SET pruned_revision = " + newest(":c1") +
             " WHERE id IN (SELECT user_id FROM tombstones WHERE deleted_at < :c2) AND pruned_revision < " +
             newest(":c3"),
      soci::use(cut), soci::use(cut), soci::use(cut);
  // Has to follow the UPDATE, which reads the very tombstones removed here. Both use a strict "<",
  // so a tombstone dated exactly `before` is neither counted nor deleted.
  soci::statement tombstones = (sql.prepare << "DELETE FROM tombstones WHERE deleted_at < :c", soci::use(cut));
  tombstones.execute(true);
  soci::statement keys = (sql.prepare << "DELETE FROM idempotency_keys WHERE created_at < :c", soci::use(cut));
  keys.execute(true);
  return tombstones.get_affected_rows() + keys.get_affected_rows();
}

} // namespace brivane::db::sync
