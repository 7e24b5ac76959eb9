#include "database.hpp"

#include "log.hpp"

#include <soci/postgresql/soci-postgresql.h>
#include <soci/sqlite3/soci-sqlite3.h>
#include <sqlite3.h>

#include <regex>
#include <set>
#include <stdexcept>
#include <vector>

namespace brivane {
namespace {

std::string withoutPassword(const std::string& url)
{
  // postgresql://user:secret@host/db -> postgresql://user:***@host/db
  static const std::regex uri(R"(^(postgres(?:ql)?://[^:/@]*:)[^@]*@)");
  static const std::regex kv(R"(password\s*=\s*\S+)");
  std::string out = std::regex_replace(url, uri, "$1***@");
  return std::regex_replace(out, kv, "password=***");
}

std::vector<std::string> statements(const std::string& sqlText, Dialect dialect)
{
  std::string text;
  // Drop "--" comments line by line, then split at ";".
  std::size_t pos = 0;
  while (pos < sqlText.size()) {
    std::size_t end = sqlText.find('\n', pos);
    if (end == std::string::npos)
      end = sqlText.size();
    std::string line = sqlText.substr(pos, end - pos);
    if (const auto c = line.find("--"); c != std::string::npos)
      line.erase(c);
    text += line + "\n";
    pos = end + 1;
  }
  const std::string id =
      dialect == Dialect::Sqlite ? "INTEGER PRIMARY KEY AUTOINCREMENT" : "BIGSERIAL PRIMARY KEY";
  for (std::size_t at; (at = text.find("{{id}}")) != std::string::npos;)
    text.replace(at, 6, id);

  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ';') {
      std::string stmt = text.substr(start, i - start);
      if (stmt.find_first_not_of(" \t\r\n") != std::string::npos)
        out.push_back(stmt);
      start = i + 1;
    }
  }
  return out;
}

} // namespace

DbFailure classifyDbFailure(const std::exception& e)
{
  if (const auto* pg = dynamic_cast<const soci::postgresql_soci_error*>(&e)) {
    const std::string state = pg->sqlstate();
    if (state == "23505")
      return DbFailure::UniqueViolation;
    if (state == "40001" || state == "40P01")
      return DbFailure::Conflict;
    if (state == "23503")
      return DbFailure::MissingReference;
    return DbFailure::Other;
  }
  if (const auto* lite = dynamic_cast<const soci::sqlite3_soci_error*>(&e)) {
    // SQLITE_CONSTRAINT (19) and its extended codes; only UNIQUE and PRIMARY
    // KEY failures mean "already there".
    if ((lite->result() & 0xff) == 19 &&
        lite->get_error_message().find("UNIQUE constraint failed") != std::string::npos)
      return DbFailure::UniqueViolation;
    if ((lite->result() & 0xff) == 19 &&
        lite->get_error_message().find("FOREIGN KEY constraint failed") != std::string::npos)
      return DbFailure::MissingReference;
  }
  return DbFailure::Other;
}

std::string loggableDbError(const std::exception& e)
{
  const auto* soci = dynamic_cast<const soci::soci_error*>(&e);
  if (!soci)
    return e.what();
  std::string text = soci->get_error_message();
  // PostgreSQL: "ERROR:  duplicate key ...\nDETAIL:  Key (email)=(...) already exists."
  if (const auto detail = text.find("DETAIL:"); detail != std::string::npos)
    text.erase(detail);
  // SOCI's own wrapping, should a backend put it in the message itself.
  if (const auto executing = text.find(" while executing"); executing != std::string::npos)
    text.erase(executing);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  if (const auto* pg = dynamic_cast<const soci::postgresql_soci_error*>(&e))
    text += " (SQLSTATE " + pg->sqlstate() + ")";
  return text.empty() ? "database error" : text;
}

Database::Database(const std::string& url, unsigned poolSize) : m_poolSize(poolSize)
{
  // A pooled connection is used by one thread at a time, so SQLite's own
  // per-connection mutex (taken on every column read) is pure cost. This
  // works only before SQLite's first use in the process; later calls change
  // nothing and are harmless.
  static const int multiThread = sqlite_api::sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
  (void)multiThread;

  soci::register_factory_sqlite3();
  soci::register_factory_postgresql();

  const soci::backend_factory* factory = nullptr;
  std::string connect;
  if (url.rfind("sqlite:", 0) == 0) {
    std::string path = url.substr(7);
    if (path.rfind("//", 0) == 0)
      path = path.substr(2); // sqlite:///abs/path
    if (path.empty())
      throw std::runtime_error("the sqlite database URL names no file");
    m_dialect = Dialect::Sqlite;
    factory = soci::factory_sqlite3();
    if (path.find('"') != std::string::npos)
      throw std::runtime_error("the sqlite file name must not contain a double quote");
    // SOCI's connection string takes values with spaces in double quotes.
    connect = "db=\"" + path + "\" timeout=10";
    m_description = "SQLite " + path;
  } else if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
    m_dialect = Dialect::Postgres;
    factory = soci::factory_postgresql();
    connect = url;
    m_description = "PostgreSQL " + withoutPassword(url);
  } else if (url.rfind("postgresql:", 0) == 0) {
    m_dialect = Dialect::Postgres;
    factory = soci::factory_postgresql();
    connect = url.substr(11);
    m_description = "PostgreSQL " + withoutPassword(connect);
  } else {
    throw std::runtime_error("unsupported database URL (use sqlite:PATH or postgresql://...)");
  }

  m_pool = std::make_unique<soci::connection_pool>(poolSize);
  for (unsigned i = 0; i < poolSize; ++i) {
    soci::session& s = m_pool->at(i);
    s.open(*factory, connect);
    if (m_dialect == Dialect::Sqlite) {
      // WAL lets readers run beside the one writer; FULL makes a commit
      // durable before the answer that reports it leaves the server.
      s << "PRAGMA journal_mode=WAL";
      s << "PRAGMA synchronous=FULL";
      s << "PRAGMA foreign_keys=ON";
      s << "PRAGMA busy_timeout=10000";
    } else {
      s << "SET client_min_messages TO WARNING";
    }
  }
}

Database::~Database() = default;

void Database::migrate()
{
  read([&](soci::session& sql) {
    sql << "CREATE TABLE IF NOT EXISTS schema_migrations (version BIGINT PRIMARY KEY, name TEXT NOT NULL, "
           "applied_at BIGINT NOT NULL)";
  });
  for (const Migration& m : embeddedMigrations()) {
    const bool applied = write([&](soci::session& sql) {
      if (m_dialect == Dialect::Postgres)
        sql << "LOCK TABLE schema_migrations IN EXCLUSIVE MODE";
      long long count = 0;
      const long long version = m.version;
      sql << "SELECT COUNT(*) FROM schema_migrations WHERE version = :v", soci::into(count), soci::use(version);
      if (count > 0)
        return false;
      for (const std::string& stmt : statements(m.sql, m_dialect))
        sql << stmt;
      const std::string name = m.name;
      const long long now = unixNow();
      sql << "INSERT INTO schema_migrations (version, name, applied_at) VALUES (:v, :n, :t)", soci::use(version),
          soci::use(name), soci::use(now);
      return true;
    });
    if (applied)
      log::info("db", "applied migration ", m.name);
  }
}

} // namespace brivane
