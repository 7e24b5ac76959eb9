#pragma once

#include "db/database.hpp"

#include <cstdint>
#include <optional>
#include <string>

// Export files waiting to be downloaded, addressed by the hash of their
// address's secret and tied to the sign-in that made them.
namespace brivane::db::exports {

using Id = std::int64_t;

struct File {
  std::string fileName;
  std::string contentType;
  std::string content;
};

// Deletes every export whose time is up.
void deleteExpired(soci::session& sql, std::int64_t now);
// Deletes the user's oldest exports until at most `kept` remain.
void keepNewest(soci::session& sql, Id userId, std::int64_t kept);
struct NewExport {
  std::string tokenHash;
  Id userId = 0;
  File file;
  std::int64_t expiresAt = 0;
  std::string sessionHash; // ending that sign-in deletes the file
  std::int64_t createdUs = 0;
};
void store(soci::session& sql, const NewExport& e);
// The file of `tokenHash` while its time is not up.
[[nodiscard]] std::optional<File> find(soci::session& sql, const std::string& tokenHash, std::int64_t now);
void remove(soci::session& sql, const std::string& tokenHash);

} // namespace brivane::db::exports
