/*
 * Keeps sign-ins as rows of the sessions table, looked up by token hash. The lookup joins the
 * user, so one query also brings the revision and language. Neither lookup compares the expiry
 * time: expired rows go when the same user signs in again.
 */
#include "db/sessions.hpp"

namespace brivane::db::sessions {

std::optional<Session> find(soci::session& sql, const std::string& tokenHash)
{
  long long userId = 0, expires = 0, revision = 0;
  std::string language;
  soci::indicator ind = soci::i_null;
  sql << "SELECT s.user_id, s.expires_at, u.data_revision, u.language FROM sessions s "
         "JOIN users u ON u.id = s.user_id WHERE s.token_hash = :h",
      soci::into(userId, ind), soci::into(expires), soci::into(revision), soci::into(language), soci::use(tokenHash);
  // The indicator is preset to null, so a hash that matches no row ends here instead of giving a
  // session of zeros.
  if (ind != soci::i_ok)
    return std::nullopt;
  return Session{userId, expires, revision, std::move(language)};
}

bool alive(soci::session& sql, const std::string& tokenHash)
{
  long long n = 0;
  sql << "SELECT COUNT(*) FROM sessions WHERE token_hash = :h", soci::into(n), soci::use(tokenHash);
  return n > 0;
}

void create(soci::session& sql, Id userId, const std::string& tokenHash, std::int64_t createdAt,
            std::int64_t expiresAt)
{
  const long long uid = userId, now = createdAt, expires = expiresAt;
  // The bound is inclusive: with now = 100, a row expiring at 100 goes and one expiring at 101
  // stays.
  sql << "DELETE FROM sessions WHERE user_id = :u AND expires_at <= :now", soci::use(uid), soci::use(now);
  sql << "INSERT INTO sessions (token_hash, user_id, created_at, expires_at) VALUES (:h, :u, :c, :e)",
      soci::use(tokenHash), soci::use(uid), soci::use(now), soci::use(expires);
}

void end(soci::session& sql, const std::string& tokenHash)
{
  sql << "DELETE FROM sessions WHERE token_hash = :h", soci::use(tokenHash);
}

void endAll(soci::session& sql, Id userId)
{
  const long long uid = userId;
  sql << "DELETE FROM sessions WHERE user_id = :u", soci::use(uid);
}

} // namespace brivane::db::sessions
