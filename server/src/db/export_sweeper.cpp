/*
 * Runs a background thread that deletes expired exports once per interval until the destructor
 * sets the stop flag, wakes the thread and joins it.
 */
#include "db/export_sweeper.hpp"

#include "db/database.hpp"
#include "db/exports.hpp"
#include "log.hpp"

namespace brivane {

// The thread starts in the initialiser list, so m_thread is declared last: everything run() uses
// must exist before it.
ExportSweeper::ExportSweeper(Database& db, std::chrono::seconds interval)
    : m_db(db), m_interval(interval), m_thread([this] { run(); })
{
}

ExportSweeper::~ExportSweeper()
{
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

void ExportSweeper::run()
{
  std::unique_lock lock(m_mutex);
  while (!m_wake.wait_for(lock, m_interval, [this] { return m_stopping; })) {
    // Unlocked during the delete, so the destructor can set the flag meanwhile.
    lock.unlock();
    try {
      const long long now = unixNow();
      m_db.write([&](soci::session& sql) { db::exports::deleteExpired(sql, now); });
    } catch (const std::exception& e) {
      // The next round tries again; a database that is away is logged elsewhere.
      log::warn("exports", "deleting expired exports failed: ", loggableDbError(e));
    }
    lock.lock();
  }
}

} // namespace brivane
