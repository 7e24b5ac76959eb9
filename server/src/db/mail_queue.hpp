#pragma once

#include "db/database.hpp"

#include <cstdint>
#include <optional>
#include <string>

// The rows of outgoing mail (see mail/mail_queue.hpp for who writes and
// delivers them).
namespace brivane::db::mail_queue {

using Id = std::int64_t;

struct QueuedMail {
  Id id = 0;
  std::int64_t attempts = 0; // this one included
  std::string to, subject, body;
};

// Queues a mail, due at once, dropped undelivered after `expiresAt`.
void add(soci::session& sql, const std::string& to, const std::string& subject, const std::string& body,
         std::int64_t now, std::int64_t expiresAt);
// Deletes the mails whose time is up; returns how many there were.
[[nodiscard]] std::int64_t dropExpired(soci::session& sql, std::int64_t now);
// Leases the oldest due mail that no sender holds until `leaseUntil`,
// counting the attempt. On PostgreSQL two senders polling at once each take
// a different row (SKIP LOCKED).
[[nodiscard]] std::optional<QueuedMail> lease(soci::session& sql, std::int64_t now, std::int64_t leaseUntil);
void remove(soci::session& sql, Id id);
// Frees the lease; the mail is due again at `nextAttempt`.
void retryAt(soci::session& sql, Id id, std::int64_t nextAttempt);

} // namespace brivane::db::mail_queue
