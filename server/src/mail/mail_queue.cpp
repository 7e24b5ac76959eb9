#include "mail/mail_queue.hpp"

#include "db/mail_queue.hpp"
#include "log.hpp"

#include <algorithm>
#include <chrono>

namespace brivane {
namespace {

// 10 s, 20 s, 40 s, ... between attempts, at most ten minutes.
std::int64_t retryDelay(long long attempts)
{
  return std::min<std::int64_t>(10LL << std::min<long long>(attempts - 1, 6), 600);
}

} // namespace

MailQueue::MailQueue(Database& db, Mailer& mailer, unsigned timeoutSeconds, unsigned pollSeconds)
    : m_db(db), m_mailer(mailer),
      // One SMTP conversation is about a dozen waits of at most the time-out each.
      m_leaseSeconds(static_cast<std::int64_t>(timeoutSeconds) * 12 + 30),
      // Other instances' mail, and mail due for another try, is found by looking now and then.
      m_pollInterval(pollSeconds)
{
  m_thread = std::thread([this] { run(); });
}

MailQueue::~MailQueue()
{
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_mailer.cancel(); // a conversation in progress ends now, not at its time-out
  m_wake.notify_all();
  m_thread.join();
}

void MailQueue::enqueue(soci::session& sql, const Mail& mail, std::int64_t expiresAt)
{
  db::mail_queue::add(sql, mail.to, mail.subject, mail.body, unixNow(), expiresAt);
}

void MailQueue::wake()
{
  {
    std::lock_guard lock(m_mutex);
    m_woken = true;
  }
  m_wake.notify_all();
}

void MailQueue::run()
{
  // While the database cannot be read the sender tries again after 1 s,
  // 2 s, 4 s ... (at most 30 s, never later than its usual look), so mail
  // queued before a database restart leaves soon after the database is back.
  std::chrono::seconds pause(0);
  for (;;) {
    try {
      while (deliverOne()) {
        std::lock_guard lock(m_mutex);
        if (m_stop)
          return;
      }
      if (pause.count() > 0)
        log::info("mail", "the mail queue can be read again");
      pause = std::chrono::seconds(0);
    } catch (const std::exception& e) {
      if (pause.count() == 0)
        log::error("mail", "the mail queue could not be read, trying again with growing pauses: ",
                   loggableDbError(e));
      pause = std::min<std::chrono::seconds>(pause.count() == 0 ? std::chrono::seconds(1) : pause * 2,
                                             std::chrono::seconds(30));
    }
    std::unique_lock lock(m_mutex);
    const auto wait = pause.count() > 0 ? std::min(pause, m_pollInterval) : m_pollInterval;
    m_wake.wait_for(lock, wait, [this] { return m_stop || m_woken; });
    if (m_stop)
      return;
    m_woken = false;
  }
}

bool MailQueue::deliverOne()
{
  const long long now = unixNow();
  std::int64_t dropped = 0;
  const std::optional<db::mail_queue::QueuedMail> leased =
      m_db.write([&](soci::session& sql) {
        dropped = db::mail_queue::dropExpired(sql, now);
        return db::mail_queue::lease(sql, now, now + m_leaseSeconds);
      });
  if (dropped > 0)
    log::warn("mail", dropped, " mail(s) expired before they could be delivered");
  if (!leased)
    return false;

  std::string failure;
  try {
    m_mailer.send({leased->to, leased->subject, leased->body});
  } catch (const std::exception& e) {
    failure = e.what();
  }
  try {
    if (failure.empty()) {
      m_db.write([&](soci::session& sql) { db::mail_queue::remove(sql, leased->id); });
    } else if (leased->attempts >= kMaxAttempts) {
      log::error("mail", "giving up mail ", leased->id, " after ", leased->attempts, " attempts: ", failure);
      m_db.write([&](soci::session& sql) { db::mail_queue::remove(sql, leased->id); });
    } else {
      const long long next = unixNow() + retryDelay(leased->attempts);
      log::warn("mail", "mail ", leased->id, " not delivered (attempt ", leased->attempts, "), retrying: ", failure);
      m_db.write([&](soci::session& sql) { db::mail_queue::retryAt(sql, leased->id, next); });
    }
  } catch (const std::exception& e) {
    // The row stays leased: it is tried again once the lease runs out
    // (a delivered mail is then sent a second time rather than never).
    log::error("mail", "mail ", leased->id, failure.empty() ? " was delivered" : " was not delivered",
               " but could not be marked: ", loggableDbError(e));
  }
  return true;
}

} // namespace brivane
