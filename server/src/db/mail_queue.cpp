/*
 * Stores outgoing mail and hands it to senders one row at a time. A sender calls lease(), then
 * remove() when done with the mail or retryAt() to try later; if it does neither, the row becomes
 * available again once the lease runs out. lease() does not look at expires_at, so expired mail
 * stays eligible until dropExpired() has run.
 */
#include "db/mail_queue.hpp"

namespace brivane::db::mail_queue {

void add(soci::session& sql, const std::string& to, const std::string& subject, const std::string& body,
         std::int64_t now, std::int64_t expiresAt)
{
  const long long created = now, expires = expiresAt;
  // created also fills next_attempt_at, which makes the mail due at once, and locked_until 0 means
  // no sender holds it.
  sql << "INSERT INTO mail_queue (recipient, subject, body, created_at, expires_at, attempts, next_attempt_at, "
         "locked_until) VALUES (:r, :s, :b, :c, :x, 0, :n, 0)",
      soci::use(to), soci::use(subject), soci::use(body), soci::use(created), soci::use(expires), soci::use(created);
}

std::int64_t dropExpired(soci::session& sql, std::int64_t now)
{
  const long long t = now;
  long long dropped = 0;
  sql << "SELECT COUNT(*) FROM mail_queue WHERE expires_at <= :t", soci::into(dropped), soci::use(t);
  if (dropped > 0)
    sql << "DELETE FROM mail_queue WHERE expires_at <= :t", soci::use(t);
  return dropped;
}

// With now 100 and leaseUntil 160, the row is passed over until now reaches 160. On PostgreSQL the
// row lock lasts until the transaction ends, so the select and the update must share one.
std::optional<QueuedMail> lease(soci::session& sql, std::int64_t now, std::int64_t leaseUntil)
{
  const long long t = now, until = leaseUntil;
  QueuedMail m;
  long long id = 0, attempts = 0;
  soci::indicator ind = soci::i_null;
  const std::string lockClause = dialectOf(sql) == Dialect::Postgres ? " FOR UPDATE SKIP LOCKED" : "";
  sql << "SELECT id, recipient, subject, body, attempts FROM mail_queue WHERE next_attempt_at <= :t1 AND "
         "locked_until <= :t2 ORDER BY id LIMIT 1" + lockClause,
      soci::into(id, ind), soci::into(m.to), soci::into(m.subject), soci::into(m.body), soci::into(attempts),
      soci::use(t), soci::use(t);
  if (ind != soci::i_ok)
    return std::nullopt;
  sql << "UPDATE mail_queue SET locked_until = :t, attempts = attempts + 1 WHERE id = :id", soci::use(until),
      soci::use(id);
  m.id = id;
  // The select read the count before the update raised it, so one is added here too.
  m.attempts = attempts + 1;
  return m;
}

void remove(soci::session& sql, Id id)
{
  const long long rid = id;
  sql << "DELETE FROM mail_queue WHERE id = :id", soci::use(rid);
}

// Leaves attempts alone, so the count goes on growing over retries.
void retryAt(soci::session& sql, Id id, std::int64_t nextAttempt)
{
  const long long rid = id, next = nextAttempt;
  sql << "UPDATE mail_queue SET next_attempt_at = :n, locked_until = 0 WHERE id = :id", soci::use(next),
      soci::use(rid);
}

} // namespace brivane::db::mail_queue
