#pragma once

#include "migrations.hpp"

#include <soci/soci.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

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

// The connection pool and the schema. Every query goes through read() or
// write(); all SQL is parameterised (":name" placeholders, soci::use).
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

  // Runs fn(soci::session&) on a pooled connection without a transaction.
  template <class Fn>
  auto read(Fn&& fn)
  {
    soci::session sql(*m_pool);
    return fn(sql);
  }

  // " FOR UPDATE" on PostgreSQL, nothing on SQLite (whose write transactions
  // already hold the one database-wide write lock). Appended to a SELECT that
  // reads a row the transaction will change, so that two requests cannot both
  // act on the same old value.
  [[nodiscard]] const char* forUpdate() const { return m_dialect == Dialect::Postgres ? " FOR UPDATE" : ""; }

  // Runs fn(soci::session&) inside a transaction that is committed when fn
  // returns and rolled back when it throws. On SQLite the transaction takes
  // the write lock up front (BEGIN IMMEDIATE), so concurrent writers wait for
  // each other (busy timeout) instead of failing on a lock upgrade. On
  // PostgreSQL a transaction that lost a serialization conflict or a deadlock
  // runs again (fn must not have effects outside the database).
  template <class Fn>
  auto write(Fn&& fn)
  {
    for (int attempt = 1;; ++attempt) {
      try {
        return writeOnce(fn);
      } catch (const soci::soci_error& e) {
        if (attempt >= kMaxAttempts || classifyDbFailure(e) != DbFailure::Conflict)
          throw;
      }
    }
  }

private:
  static constexpr int kMaxAttempts = 5;

  template <class Fn>
  auto writeOnce(Fn& fn)
  {
    soci::session sql(*m_pool);
    sql << (m_dialect == Dialect::Sqlite ? "BEGIN IMMEDIATE" : "BEGIN");
    try {
      if constexpr (std::is_void_v<decltype(fn(sql))>) {
        fn(sql);
        sql << "COMMIT";
      } else {
        auto result = fn(sql);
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

  Dialect m_dialect;
  std::string m_description;
  std::unique_ptr<soci::connection_pool> m_pool;
  unsigned m_poolSize;
};

[[nodiscard]] inline std::int64_t unixNow()
{
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

} // namespace brivane
