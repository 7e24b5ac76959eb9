#pragma once

#include "db/database.hpp"

#include <cstdint>
#include <optional>
#include <string>

// Sign-ins: a session row per token, keyed by the token's hash (the token
// itself is never stored).
namespace brivane::db::sessions {

using Id = std::int64_t;

struct Session {
  Id userId = 0;
  std::int64_t expiresAt = 0;
  std::int64_t dataRevision = 0; // the user's, read with the session
  std::string language;          // the user's stored language
};
[[nodiscard]] std::optional<Session> find(soci::session& sql, const std::string& tokenHash);
// True while the sign-in of `tokenHash` has not ended.
[[nodiscard]] bool alive(soci::session& sql, const std::string& tokenHash);
// Stores a new sign-in, and drops the user's sign-ins whose time is up.
void create(soci::session& sql, Id userId, const std::string& tokenHash, std::int64_t createdAt,
            std::int64_t expiresAt);
// Ends one sign-in.
void end(soci::session& sql, const std::string& tokenHash);
// Ends every sign-in of the user.
void endAll(soci::session& sql, Id userId);

} // namespace brivane::db::sessions
