#pragma once

#include "db/database.hpp"

#include <boost/json/object.hpp>

#include <cstdint>
#include <optional>
#include <string>

// Accounts: the users row, the addresses an owner signed in from, the dated
// failures (and reset mails) that the sign-in and reset limits count, and
// the pending password reset codes.
namespace brivane::db::accounts {

using Id = std::int64_t;

// The user as the client reads it; nothing when the account is gone.
[[nodiscard]] std::optional<boost::json::object> user(soci::session& sql, Id userId);
[[nodiscard]] bool exists(soci::session& sql, Id userId);
[[nodiscard]] bool emailTaken(soci::session& sql, const std::string& email);
[[nodiscard]] std::optional<Id> idByEmail(soci::session& sql, const std::string& email);
[[nodiscard]] std::string email(soci::session& sql, Id userId);

struct Credentials {
  Id userId = 0;
  std::string passwordHash;
  std::string language;
};
[[nodiscard]] std::optional<Credentials> credentials(soci::session& sql, const std::string& email);

enum class Created { Yes, EmailTaken };
// A new account; EmailTaken when the address has one (a second request
// registering it at the same time still fails on the unique key).
[[nodiscard]] Created create(soci::session& sql, const std::string& email, const std::optional<std::string>& name,
                             const std::string& passwordHash, const std::string& language, std::int64_t createdAt);
// Foreign keys cascade to every record, session, vote and export of the user.
void remove(soci::session& sql, Id userId);

// Locks the account's row for the rest of the transaction, so that a
// password change or a deletion waits for us or has already happened.
// Returns the stored password hash, or nothing when the account is gone.
[[nodiscard]] std::optional<std::string> lock(soci::session& sql, Id userId);
void setPasswordHash(soci::session& sql, Id userId, const std::string& hash);
// Replaces the hash only while it is still `old`.
void upgradePasswordHash(soci::session& sql, Id userId, const std::string& hash, const std::string& old);
void setLanguage(soci::session& sql, Id userId, const std::string& language);
void setName(soci::session& sql, Id userId, const std::optional<std::string>& name);
// Raises the user's data revision, which tells every instance that the
// user's lists changed; false when the account is gone.
[[nodiscard]] bool raiseDataRevision(soci::session& sql, Id userId);

// Addresses the owner signed in from.
[[nodiscard]] bool knownAddress(soci::session& sql, Id userId, const std::string& address);
void rememberAddress(soci::session& sql, Id userId, const std::string& address, std::int64_t seen);

struct Failures {
  std::int64_t count = 0;
  std::optional<std::int64_t> oldest; // the earliest one's time
};
// Failures of `kind` against the account dated in (since, until], all of
// them or only those from `address`.
[[nodiscard]] Failures failures(soci::session& sql, Id userId, const std::string& kind, const std::string* address,
                                std::int64_t since, std::int64_t until);
// Dates a failure at `at`, dropping the account's failures dated outside
// (keptAfter, keptUntil].
void recordFailure(soci::session& sql, Id userId, const std::string& kind, const std::string& address, std::int64_t at,
                   std::int64_t keptAfter, std::int64_t keptUntil);

struct Reset {
  Id userId = 0;
  std::string codeHash;
  std::int64_t expiresAt = 0;
  std::int64_t failedAttempts = 0;
};
// The pending reset of the account of `email`, its row locked for the rest
// of the transaction (parallel guesses at one code count one after the other).
[[nodiscard]] std::optional<Reset> lockReset(soci::session& sql, const std::string& email);
// Replaces the account's pending reset with a new code.
void storeReset(soci::session& sql, Id userId, const std::string& codeHash, std::int64_t expiresAt);
void countWrongCode(soci::session& sql, Id userId);
void dropReset(soci::session& sql, Id userId);

} // namespace brivane::db::accounts
