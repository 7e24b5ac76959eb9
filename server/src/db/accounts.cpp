/*
 * Reads and changes an account's row and the rows that hang off it: addresses, dated failures and
 * a pending reset code. Each function runs its SQL on the session it is given and neither begins
 * nor commits a transaction, so the caller decides which calls succeed or fail together. The
 * locking reads, lock() and lockReset(), therefore only protect later calls made in the same
 * transaction. Database errors pass through to the caller as exceptions; a missing row shows up as
 * an empty optional, false, a zero count or an update that changes nothing.
 */
#include "db/accounts.hpp"

namespace brivane::db::accounts {
namespace json = boost::json;

std::optional<json::object> user(soci::session& sql, Id userId)
{
  // All three columns may be NULL, so their indicators cannot tell an empty account from a missing
  // one; got_data() decides that.
  Nullable<std::string> email, name, language;
  // The copy gives soci::use a long long whichever type std::int64_t is on the platform. The same
  // copies recur below.
  const long long uid = userId;
  sql << "SELECT email, name, language FROM users WHERE id = :u", soci::into(email.value, email.ind),
      soci::into(name.value, name.ind), soci::into(language.value, language.ind), soci::use(uid);
  if (!sql.got_data())
    return std::nullopt;
  auto orNullText = [](const Nullable<std::string>& v) { return v.isNull() ? json::value(nullptr) : json::value(v.value); };
  // A NULL name or email reaches the client as JSON null, while a NULL language becomes "en".
  return json::object{{"id", userId},
                      {"name", orNullText(name)},
                      {"email", orNullText(email)},
                      {"language", language.isNull() ? json::value("en") : json::value(language.value)}};
}

bool exists(soci::session& sql, Id userId)
{
  const long long uid = userId;
  long long count = 0;
  sql << "SELECT COUNT(*) FROM users WHERE id = :u", soci::into(count), soci::use(uid);
  return count > 0;
}

// Compares the address as passed; any normalising has to happen before the call, and in the same
// way as for create().
bool emailTaken(soci::session& sql, const std::string& email)
{
  long long count = 0;
  sql << "SELECT COUNT(*) FROM users WHERE email = :e", soci::into(count), soci::use(email);
  return count > 0;
}

std::optional<Id> idByEmail(soci::session& sql, const std::string& email)
{
  long long userId = 0;
  // The indicator starts as i_null and only a fetched row changes it, so anything but i_ok after
  // the query means that no account matched.
  soci::indicator ind = soci::i_null;
  sql << "SELECT id FROM users WHERE email = :e", soci::into(userId, ind), soci::use(email);
  if (ind != soci::i_ok)
    return std::nullopt;
  return userId;
}

// A missing account gives an empty string, because the query then leaves out untouched.
std::string email(soci::session& sql, Id userId)
{
  const long long uid = userId;
  std::string out;
  sql << "SELECT email FROM users WHERE id = :u", soci::into(out), soci::use(uid);
  return out;
}

std::optional<Credentials> credentials(soci::session& sql, const std::string& email)
{
  Credentials c;
  long long userId = 0;
  soci::indicator ind = soci::i_null;
  sql << "SELECT id, password_hash, language FROM users WHERE email = :e", soci::into(userId, ind),
      soci::into(c.passwordHash), soci::into(c.language), soci::use(email);
  // The id's indicator stands for the whole row; without a row the other fields hold nothing
  // usable.
  if (ind != soci::i_ok)
    return std::nullopt;
  c.userId = userId;
  return c;
}

Created create(soci::session& sql, const std::string& email, const std::optional<std::string>& name,
               const std::string& passwordHash, const std::string& language, std::int64_t createdAt)
{
  if (emailTaken(sql, email))
    return Created::EmailTaken;
  // No name is stored as NULL, whereas a name that is present but empty is stored as "". nameValue
  // is only there to be bound.
  soci::indicator nameInd = name ? soci::i_ok : soci::i_null;
  std::string nameValue = name.value_or("");
  const long long now = createdAt;
  sql << "INSERT INTO users (email, name, password_hash, language, created_at) VALUES (:e, :n, :h, :l, :t)",
      soci::use(email), soci::use(nameValue, nameInd), soci::use(passwordHash), soci::use(language), soci::use(now);
  return Created::Yes;
}

void remove(soci::session& sql, Id userId)
{
  const long long uid = userId;
  sql << "DELETE FROM users WHERE id = :u", soci::use(uid);
}

std::optional<std::string> lock(soci::session& sql, Id userId)
{
  const long long uid = userId;
  std::string hash;
  soci::indicator ind = soci::i_null;
  // The suffix has to end the statement. Outside a transaction a row lock would end with the
  // statement itself and protect nothing afterwards.
  sql << std::string("SELECT password_hash FROM users WHERE id = :u") + forUpdate(sql), soci::into(hash, ind),
      soci::use(uid);
  if (!sql.got_data() || ind != soci::i_ok)
    return std::nullopt;
  return hash;
}

void setPasswordHash(soci::session& sql, Id userId, const std::string& hash)
{
  const long long uid = userId;
  sql << "UPDATE users SET password_hash = :h WHERE id = :u", soci::use(hash), soci::use(uid);
}

// The comparison with the old hash sits in the UPDATE itself, so a password changed since the
// caller read `old` is not overwritten. In that case no row matches and the call does nothing,
// without telling the caller.
void upgradePasswordHash(soci::session& sql, Id userId, const std::string& hash, const std::string& old)
{
  const long long uid = userId;
  sql << "UPDATE users SET password_hash = :h WHERE id = :u AND password_hash = :old", soci::use(hash),
      soci::use(uid), soci::use(old);
}

void setLanguage(soci::session& sql, Id userId, const std::string& language)
{
  const long long uid = userId;
  sql << "UPDATE users SET language = :l WHERE id = :u", soci::use(language), soci::use(uid);
}

void setName(soci::session& sql, Id userId, const std::optional<std::string>& name)
{
  const long long uid = userId;
  soci::indicator ind = name ? soci::i_ok : soci::i_null;
  std::string value = name.value_or("");
  sql << "UPDATE users SET name = :n WHERE id = :u", soci::use(value, ind), soci::use(uid);
}

// The addition happens in the database, so two concurrent raises both count. A statement object is
// used because the affected row count is needed: 0 means there is no such user.
bool raiseDataRevision(soci::session& sql, Id userId)
{
  const long long uid = userId;
  soci::statement raise =
      (sql.prepare << "UPDATE users SET data_revision = data_revision + 1 WHERE id = :u", soci::use(uid));
  raise.execute(true);
  return raise.get_affected_rows() != 0;
}

bool knownAddress(soci::session& sql, Id userId, const std::string& address)
{
  const long long uid = userId;
  long long known = 0;
  sql << "SELECT COUNT(*) FROM account_addresses WHERE user_id = :u AND address = :a", soci::into(known),
      soci::use(uid), soci::use(address);
  return known > 0;
}

// Keeps one row per user and address, relying on a unique key over that pair. A repeat overwrites
// last_seen with `seen`, even if that is earlier than the stored time.
void rememberAddress(soci::session& sql, Id userId, const std::string& address, std::int64_t seen)
{
  const long long uid = userId, at = seen;
  sql << "INSERT INTO account_addresses (user_id, address, last_seen) VALUES (:u, :a, :t) "
         "ON CONFLICT (user_id, address) DO UPDATE SET last_seen = excluded.last_seen",
      soci::use(uid), soci::use(address), soci::use(at);
}

Failures failures(soci::session& sql, Id userId, const std::string& kind, const std::string* address,
                  std::int64_t since, std::int64_t until)
{
  const long long uid = userId, from = since, to = until;
  long long count = 0, oldest = 0;
  soci::indicator oldestInd = soci::i_null;
  // A null address counts failures from everywhere. Both queries share the same bounds: with since
  // 100 and until 200, a failure at 100 is left out and one at 200 counts.
  if (address)
    sql << "SELECT COUNT(*), MIN(at) FROM account_failures WHERE user_id = :u AND kind = :k AND at > :s AND "
           "at <= :n AND address = :a",
        soci::into(count), soci::into(oldest, oldestInd), soci::use(uid), soci::use(kind), soci::use(from),
        soci::use(to), soci::use(*address);
  else
    sql << "SELECT COUNT(*), MIN(at) FROM account_failures WHERE user_id = :u AND kind = :k AND at > :s AND "
           "at <= :n",
        soci::into(count), soci::into(oldest, oldestInd), soci::use(uid), soci::use(kind), soci::use(from),
        soci::use(to);
  Failures out;
  out.count = count;
  // COUNT and MIN return a row even when nothing matches, but MIN is then NULL, so oldest stays
  // unset and count is 0.
  if (oldestInd == soci::i_ok)
    out.oldest = oldest;
  return out;
}

void recordFailure(soci::session& sql, Id userId, const std::string& kind, const std::string& address, std::int64_t at,
                   std::int64_t keptAfter, std::int64_t keptUntil)
{
  const long long uid = userId, now = at, old = keptAfter, future = keptUntil;
  // The DELETE does not look at kind, so the kept range must cover the longest period that
  // failures() is asked about for any kind. With keptAfter 100 and keptUntil 200, rows at 100 and
  // 201 go and one at 200 stays. The new row is inserted afterwards and so is not pruned by this
  // call.
  sql << "DELETE FROM account_failures WHERE user_id = :u AND (at <= :o OR at > :f)", soci::use(uid), soci::use(old),
      soci::use(future);
  sql << "INSERT INTO account_failures (user_id, kind, address, at) VALUES (:u, :k, :a, :t)", soci::use(uid),
      soci::use(kind), soci::use(address), soci::use(now);
}

std::optional<Reset> lockReset(soci::session& sql, const std::string& email)
{
  Reset r;
  long long userId = 0, expires = 0, failed = 0;
  soci::indicator ind = soci::i_null;
  // On PostgreSQL, FOR UPDATE on a join locks the rows of both tables, so this also waits for a
  // transaction that holds the account through lock().
  sql << std::string("SELECT r.user_id, r.code_hash, r.expires_at, r.failed_attempts FROM password_resets r "
                     "JOIN users u ON u.id = r.user_id WHERE u.email = :e") + forUpdate(sql),
      soci::into(userId, ind), soci::into(r.codeHash), soci::into(expires), soci::into(failed), soci::use(email);
  if (ind != soci::i_ok)
    return std::nullopt;
  r.userId = userId;
  r.expiresAt = expires;
  r.failedAttempts = failed;
  return r;
}

void storeReset(soci::session& sql, Id userId, const std::string& codeHash, std::int64_t expiresAt)
{
  const long long uid = userId, expires = expiresAt;
  // Dropping the old row first leaves one pending reset per user and starts the new code at 0
  // failed attempts. Both statements belong in one transaction, or a failed INSERT would lose the
  // old reset.
  dropReset(sql, userId);
  sql << "INSERT INTO password_resets (user_id, code_hash, expires_at, failed_attempts) VALUES (:u, :h, :x, 0)",
      soci::use(uid), soci::use(codeHash), soci::use(expires);
}

// Only counts; comparing the total with a limit is up to the caller, who reads it from
// lockReset(). Without a pending reset this changes nothing.
void countWrongCode(soci::session& sql, Id userId)
{
  const long long uid = userId;
  sql << "UPDATE password_resets SET failed_attempts = failed_attempts + 1 WHERE user_id = :u", soci::use(uid);
}

void dropReset(soci::session& sql, Id userId)
{
  const long long uid = userId;
  sql << "DELETE FROM password_resets WHERE user_id = :u", soci::use(uid);
}

} // namespace brivane::db::accounts
