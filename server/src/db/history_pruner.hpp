#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace brivane {

class Database;

// At start and every `interval`, deletes the tombstones and creation keys older than
// `keep`: a client away longer than that fetches everything once instead
// (the changes feed answers it 410), and a creation repeated after that long
// is taken as a new one.
class HistoryPruner {
public:
  HistoryPruner(Database& db, std::chrono::seconds keep, std::chrono::seconds interval);
  ~HistoryPruner();
  HistoryPruner(const HistoryPruner&) = delete;
  HistoryPruner& operator=(const HistoryPruner&) = delete;

private:
  void run();

  Database& m_db;
  std::chrono::seconds m_keep;
  std::chrono::seconds m_interval;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stopping = false;
  std::thread m_thread;
};

} // namespace brivane
