#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace brivane {

class Database;

// Deletes the exports whose time is up, every `interval`, so that a file
// nobody downloads does not stay in the database until the next export.
class ExportSweeper {
public:
  ExportSweeper(Database& db, std::chrono::seconds interval);
  ~ExportSweeper();
  ExportSweeper(const ExportSweeper&) = delete;
  ExportSweeper& operator=(const ExportSweeper&) = delete;

private:
  void run();

  Database& m_db;
  std::chrono::seconds m_interval;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stopping = false;
  std::thread m_thread;
};

} // namespace brivane
