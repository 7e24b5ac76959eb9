#pragma once

#include "db/migrations.hpp"

#include <soci/soci.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace brivane {

enum class Dialect { Sqlite, Postgres };

// What a failed statement means for the answer to the request.
enum class DbFailure {
  Other,
  UniqueViolation, // a second row with the same key: the caller lost a race, answer 409
  Conflict,        // PostgreSQL serialization failure or deadlock: run the transaction again
  MissingReference, // a foreign key names a row another request deleted meanwhile
};
[[nodiscard]] DbFailure classifyDbFailure(const std::exception& e);

// The database's own words for a failure, fit for the log. SOCI appends the
// statement and every bound value ("with :e=\"someone@example.com\"") to its
// messages, and PostgreSQL's DETAIL line quotes the conflicting key; both can
// carry addresses, names or hashes, so neither reaches the log.
[[nodiscard]] std::string loggableDbError(const std::exception& e);

// A nullable column or parameter: SOCI's value + indicator pair.
template <class T>
struct Nullable {
  T value{};
  soci::indicator ind = soci::i_null;
  [[nodiscard]] bool isNull() const { return ind != soci::i_ok; }
  void set(T v)
  {
    value = std::move(v);
    ind = soci::i_ok;
  }
};

// Thrown when the database cannot be reached (a connection was lost and
// could not be opened again, or opening is paused while the database is
// down), or when a commit's outcome is unknown because the connection broke
// while it was under way. The request is answered 503: nothing it asked for
// was acknowledged, and trying again later is the right thing to do.
class DatabaseUnavailable : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A write the database refused as a whole: the file or server is read-only
// (a standby after a failover, a file this user may not write) or the disk
// is full. Nothing was written; answered 503 like an unreachable database.
class DatabaseRefusesWrites : public DatabaseUnavailable {
public:
  using DatabaseUnavailable::DatabaseUnavailable;
};

// What /api/health reports about the database.
enum class DbHealth {
  Ready,       // reachable, and a write commits
  Unreachable, // no connection can be opened
  NotWritable, // readable, but a write fails (read-only file or server, full disk, I/O error)
  Damaged,     // the database reported a damaged file or index; only a restore helps
};
[[nodiscard]] const char* dbHealthName(DbHealth health);

// The connection pool and the schema. Every query goes through read() or
// write(); all SQL is parameterised (":name" placeholders, soci::use).
//
// A pooled connection whose server went away (a PostgreSQL restart or
// failover, a terminated backend) is noticed when a statement on it fails,
// closed, and opened again. The statement is run again once on the fresh
// connection when that cannot do anything twice: a read, or a write
// transaction that broke before its COMMIT was sent (the server rolls such a
// transaction back). A write whose COMMIT was under way when the connection
// broke, or a connection that cannot be opened again, ends in
// DatabaseUnavailable. While the database cannot be reached, opening is
// retried with growing pauses (0.25 s doubling to 5 s) and requests meanwhile
// fail at once instead of each waiting for a connection time-out.
class Database {
public:
  // url: "sqlite:PATH", "postgresql://..." / "postgres://...", or
  // "postgresql:" followed by libpq key=value pairs.
  Database(const std::string& url, unsigned poolSize);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Applies every embedded migration that is not yet recorded, each in its
  // own transaction. Safe when several instances start at once.
  void migrate();

  [[nodiscard]] Dialect dialect() const { return m_dialect; }
  // Human-readable target without credentials, for the start-up log.
  [[nodiscard]] const std::string& description() const { return m_description; }

  // The database's state for the health check: a small write that is
  // committed (so a read-only file or server, a full disk or a lost
  // connection all show), at most once a second however often it is asked,
  // and "damaged" from the first statement that met a damaged file on.
  [[nodiscard]] DbHealth health();

  // Runs fn(soci::session&) on a pooled connection without a transaction.
  // fn only reads: it may run twice (see above).
  template <class Fn>
  auto read(Fn&& fn)
  {
    Lease lease(*this);
    for (bool reopened = false;; reopened = true) {
      try {
        return fn(lease.sql());
      } catch (const soci::soci_error& e) {
        if (!lease.lost(e)) {
          noteFailure(e);
          throw;
        }
        if (reopened)
          throw DatabaseUnavailable("the database connection broke again right after it was opened");
        lease.reopen();
      }
    }
  }

  // Runs fn(soci::session&) inside a transaction that is committed when fn
  // returns and rolled back when it throws. On SQLite the transaction takes
  // the write lock up front (BEGIN IMMEDIATE), so concurrent writers wait for
  // each other (busy timeout) instead of failing on a lock upgrade. On
  // PostgreSQL a transaction that lost a serialization conflict or a deadlock
  // runs again, and so does one whose connection broke before its COMMIT
  // (fn must not have effects outside the database).
  template <class Fn>
  auto write(Fn&& fn)
  {
    Lease lease(*this);
    bool reopened = false;
    for (int attempt = 1;; ++attempt) {
      bool committing = false;
      try {
        return writeOnce(lease.sql(), fn, committing);
      } catch (const soci::soci_error& e) {
        if (lease.lost(e)) {
          if (committing)
            throw DatabaseUnavailable("the database connection broke while a commit was under way");
          if (reopened)
            throw DatabaseUnavailable("the database connection broke again right after it was opened");
          reopened = true;
          lease.reopen();
          continue;
        }
        if (attempt < kMaxAttempts && classifyDbFailure(e) == DbFailure::Conflict)
          continue;
        noteFailure(e);
        if (refusesWrites(e))
          throw DatabaseRefusesWrites("the database accepts no writes: " + loggableDbError(e));
        throw;
      }
    }
  }

private:
  static constexpr int kMaxAttempts = 5;

  // One pooled connection for the length of a read() or write(). A
  // connection known to be broken is opened again before it is handed out.
  class Lease {
  public:
    explicit Lease(Database& db);
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    [[nodiscard]] soci::session& sql() { return m_db.m_pool->at(m_pos); }
    // True when `e` came from a connection that no longer reaches its
    // server; the connection is then marked for opening again.
    [[nodiscard]] bool lost(const soci::soci_error& e);
    // Opens the connection again; DatabaseUnavailable when that fails or
    // while opening is paused.
    void reopen();

  private:
    Database& m_db;
    std::size_t m_pos;
  };

  template <class Fn>
  auto writeOnce(soci::session& sql, Fn& fn, bool& committing)
  {
    sql << (m_dialect == Dialect::Sqlite ? "BEGIN IMMEDIATE" : "BEGIN");
    try {
      if constexpr (std::is_void_v<decltype(fn(sql))>) {
        fn(sql);
        committing = true;
        sql << "COMMIT";
      } else {
        auto result = fn(sql);
        committing = true;
        sql << "COMMIT";
        return result;
      }
    } catch (...) {
      try {
        sql << "ROLLBACK";
      } catch (...) {
      }
      throw;
    }
  }

  // Opens pool slot `pos` and prepares it (pragmas, session settings).
  void open(std::size_t pos);
  void reopen(std::size_t pos);
  [[nodiscard]] bool connectionLost(soci::session& sql, const soci::soci_error& e) const;
  [[nodiscard]] static bool refusesWrites(const soci::soci_error& e);
  // Remembers failures that say the database itself is damaged.
  void noteFailure(const soci::soci_error& e);
  [[nodiscard]] DbHealth probe();

  Dialect m_dialect;
  std::string m_description;
  std::string m_sqlitePath; // empty for PostgreSQL
  const soci::backend_factory* m_factory = nullptr;
  std::string m_connect;
  std::unique_ptr<soci::connection_pool> m_pool;
  unsigned m_poolSize;

  // Connection state, guarded by m_stateMutex.
  std::mutex m_stateMutex;
  std::vector<bool> m_broken;                            // per pool slot
  std::chrono::steady_clock::time_point m_nextOpen{};    // no opening before this while down
  std::chrono::milliseconds m_openPause{0};              // grows while opening fails
  bool m_down = false;                                   // the last opening failed
  std::atomic<bool> m_damaged{false};

  // The last health answer, kept for a second.
  std::mutex m_healthMutex;
  std::chrono::steady_clock::time_point m_healthAt{};
  DbHealth m_lastHealth = DbHealth::Ready;
};

// The dialect of a connection, for the few statements that differ.
[[nodiscard]] inline Dialect dialectOf(soci::session& sql)
{
  return sql.get_backend_name() == "postgresql" ? Dialect::Postgres : Dialect::Sqlite;
}

// " FOR UPDATE" on PostgreSQL, nothing on SQLite (whose write transactions
// already hold the one database-wide write lock). Appended to a SELECT that
// reads a row the transaction will change, so that two requests cannot both
// act on the same old value.
[[nodiscard]] inline const char* forUpdate(soci::session& sql)
{
  return dialectOf(sql) == Dialect::Postgres ? " FOR UPDATE" : "";
}

[[nodiscard]] inline std::int64_t unixNow()
{
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

} // namespace brivane
