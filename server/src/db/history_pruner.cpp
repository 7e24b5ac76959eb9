#include "db/history_pruner.hpp"

#include "db/database.hpp"
#include "db/sync.hpp"
#include "log.hpp"

namespace brivane {

HistoryPruner::HistoryPruner(Database& db, std::chrono::seconds keep, std::chrono::seconds interval)
    : m_db(db), m_keep(keep), m_interval(interval), m_thread([this] { run(); })
{
}

HistoryPruner::~HistoryPruner()
{
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

void HistoryPruner::run()
{
  // A round at start too: a service on a laptop may never run for a whole
  // interval at a time.
  std::unique_lock lock(m_mutex);
  do {
    lock.unlock();
    try {
      const std::int64_t before = unixNow() - m_keep.count();
      const std::int64_t removed = m_db.write([&](soci::session& sql) { return db::sync::pruneHistory(sql, before); });
      if (removed > 0)
        log::info("sync", "pruned ", removed, " tombstones and creation keys older than ", m_keep.count() / 86400,
                  " days");
    } catch (const std::exception& e) {
      // The next round tries again; a database that is away is logged elsewhere.
      log::warn("sync", "pruning old tombstones and creation keys failed: ", loggableDbError(e));
    }
    lock.lock();
  } while (!m_wake.wait_for(lock, m_interval, [this] { return m_stopping; }));
}

} // namespace brivane
