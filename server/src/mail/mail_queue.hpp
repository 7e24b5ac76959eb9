#pragma once

#include "db/database.hpp"
#include "mail/mailer.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace brivane {

// Outgoing mail goes through the database: a request only inserts a row in
// its own transaction (so the mail exists exactly when the change that
// caused it was committed), and a sender thread delivers it. Every instance
// runs a sender; a row is leased to one of them at a time, so any instance
// may deliver what another queued, and a crashed sender's lease runs out.
class MailQueue {
public:
  MailQueue(Database& db, Mailer& mailer, unsigned timeoutSeconds, unsigned pollSeconds);
  ~MailQueue();
  MailQueue(const MailQueue&) = delete;
  MailQueue& operator=(const MailQueue&) = delete;

  // Queues `mail` inside the caller's transaction; it is dropped undelivered
  // once `expiresAt` (Unix seconds) has passed.
  void enqueue(soci::session& sql, const Mail& mail, std::int64_t expiresAt);
  // Tells this instance's sender that mail is waiting (after the commit).
  void wake();

  // Delivery attempts before a mail is given up.
  static constexpr int kMaxAttempts = 6;

private:
  void run();
  // Leases and delivers one due mail; false when none was due.
  bool deliverOne();

  Database& m_db;
  Mailer& m_mailer;
  std::int64_t m_leaseSeconds;
  std::chrono::seconds m_pollInterval;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stop = false;
  bool m_woken = false;
  std::thread m_thread;
};

} // namespace brivane
