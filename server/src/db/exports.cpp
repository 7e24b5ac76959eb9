/*
 * Keeps export files in the exports table, where each row is found and removed by its token hash.
 * An export counts as expired from the second its expires_at equals now: find() stops returning it
 * at the same moment deleteExpired() may delete it.
 */
#include "db/exports.hpp"

#include <vector>

namespace brivane::db::exports {

void deleteExpired(soci::session& sql, std::int64_t now)
{
  const long long t = now;
  sql << "DELETE FROM exports WHERE expires_at <= :now", soci::use(t);
}

void keepNewest(soci::session& sql, Id userId, std::int64_t kept)
{
  const long long uid = userId;
  // Collected before deleting, so no row is removed while the result is still being read.
  std::vector<std::string> live;
  soci::rowset<std::string> rows = (sql.prepare << "SELECT token_hash FROM exports WHERE user_id = :u "
                                                   "ORDER BY created_us, expires_at, token_hash",
                                    soci::use(uid));
  for (const std::string& h : rows)
    live.push_back(h);
  // Oldest come first. With 5 exports and kept 3, i = 0 and 1 are removed and the loop ends at i =
  // 2, where 3 are left; kept 0 removes all.
  for (std::size_t i = 0; static_cast<std::int64_t>(live.size() - i) > kept; ++i)
    remove(sql, live[i]);
}

void store(soci::session& sql, const NewExport& e)
{
  const long long uid = e.userId, expires = e.expiresAt, createdUs = e.createdUs;
  sql << "INSERT INTO exports (token_hash, user_id, file_name, content_type, content, expires_at, session_hash, "
         "created_us) VALUES (:h, :u, :f, :ct, :c, :x, :s, :cu)",
      soci::use(e.tokenHash), soci::use(uid), soci::use(e.file.fileName), soci::use(e.file.contentType),
      soci::use(e.file.content), soci::use(expires), soci::use(e.sessionHash), soci::use(createdUs);
}

std::optional<File> find(soci::session& sql, const std::string& tokenHash, std::int64_t now)
{
  const long long t = now;
  File f;
  // Starts as null, so a query that finds no row ends in nullopt below.
  soci::indicator ind = soci::i_null;
  sql << "SELECT file_name, content_type, content FROM exports WHERE token_hash = :h AND expires_at > :now",
      soci::into(f.fileName, ind), soci::into(f.contentType), soci::into(f.content), soci::use(tokenHash),
      soci::use(t);
  if (ind != soci::i_ok)
    return std::nullopt;
  return f;
}

void remove(soci::session& sql, const std::string& tokenHash)
{
  sql << "DELETE FROM exports WHERE token_hash = :h", soci::use(tokenHash);
}

} // namespace brivane::db::exports
