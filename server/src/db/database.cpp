#include "db/database.hpp"

#include "log.hpp"

#include <soci/postgresql/soci-postgresql.h>
#include <soci/sqlite3/soci-sqlite3.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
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

// Why SQLite could not open `path`, naming the file that stands in the way:
// the database needs to write its own file, its "-wal" and "-shm" files and
// (to create them) its directory. A left-over read-only "-shm" file, say
// from a run as another user, stops the start although the database file
// itself is fine.
std::string sqliteOpenFailure(const std::string& path, const std::string& error)
{
  namespace fs = std::filesystem;
  std::string text = "cannot open the database " + path + " (" + error + ")";
  fs::path dir = fs::path(path).parent_path();
  if (dir.empty())
    dir = ".";
  std::vector<std::string> blocking;
  for (const std::string& file : {path, path + "-wal", path + "-shm", dir.string()}) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || ::access(file.c_str(), W_OK) == 0)
      continue;
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    blocking.push_back(file + " (owner uid " + std::to_string(st.st_uid) + ", mode " + mode + ")");
  }
  if (blocking.empty())
    return text;
  text += ": this user may not write ";
  for (std::size_t i = 0; i < blocking.size(); ++i)
    text += (i ? ", " : "") + blocking[i];
  text += "; give the file to the service's user or make it writable (a left-over -shm file may also be "
          "removed while no server uses the database; never remove a -wal file, it holds committed changes)";
  return text;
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
  // One log entry is one line: libpq's connection errors span several.
  std::string line;
  for (char c : text) {
    if (c == '\n' || c == '\t' || c == '\r')
      c = ' ';
    if (!(c == ' ' && !line.empty() && line.back() == ' '))
      line += c;
  }
  text = std::move(line);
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
    m_sqlitePath = path;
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

  m_factory = factory;
  m_connect = connect;
  m_pool = std::make_unique<soci::connection_pool>(poolSize);
  m_broken.assign(poolSize, false);
  for (unsigned i = 0; i < poolSize; ++i)
    open(i);
}

void Database::open(std::size_t pos)
{
  soci::session& s = m_pool->at(pos);
  if (m_dialect == Dialect::Postgres) {
    s.open(*m_factory, m_connect);
    s << "SET client_min_messages TO WARNING";
    return;
  }
  try {
    s.open(*m_factory, m_connect);
    // SQLite falls back to reading only when it may not write the file; the
    // service would then refuse every change while looking healthy.
    auto* backend = static_cast<soci::sqlite3_session_backend*>(s.get_backend());
    if (sqlite_api::sqlite3_db_readonly(backend->conn_, "main") == 1)
      throw std::runtime_error("opened for reading only");
    // WAL lets readers run beside the one writer; FULL makes a commit
    // durable before the answer that reports it leaves the server.
    s << "PRAGMA journal_mode=WAL";
    s << "PRAGMA synchronous=FULL";
    s << "PRAGMA foreign_keys=ON";
    s << "PRAGMA busy_timeout=10000";
    // Taking the write lock touches the file, the WAL and its index: a
    // file in the way (a read-only "-shm" left by another user lets reads
    // through) shows here, by name, and not in the first change.
    s << "BEGIN IMMEDIATE";
    s << "ROLLBACK";
  } catch (const std::exception& e) {
    if (s.get_backend())
      s.close();
    throw std::runtime_error(sqliteOpenFailure(m_sqlitePath, loggableDbError(e)));
  }
}

void Database::reopen(std::size_t pos)
{
  using namespace std::chrono;
  {
    std::lock_guard lock(m_stateMutex);
    if (m_down && steady_clock::now() < m_nextOpen)
      throw DatabaseUnavailable("the database cannot be reached; the next try to connect is due later");
  }
  soci::session& s = m_pool->at(pos);
  try {
    if (s.get_backend())
      s.close();
    open(pos);
  } catch (const std::exception& e) {
    if (s.get_backend())
      s.close();
    std::lock_guard lock(m_stateMutex);
    m_broken[pos] = true;
    m_openPause = m_down ? std::min<milliseconds>(m_openPause * 2, seconds(5)) : milliseconds(250);
    m_nextOpen = steady_clock::now() + m_openPause;
    if (!m_down)
      log::error("db", "the database cannot be reached, trying again with growing pauses: ", loggableDbError(e));
    m_down = true;
    throw DatabaseUnavailable("the database cannot be reached: " + loggableDbError(e));
  }
  std::lock_guard lock(m_stateMutex);
  m_broken[pos] = false;
  if (m_down)
    log::info("db", "the database can be reached again");
  m_down = false;
  m_openPause = milliseconds(0);
}

bool Database::connectionLost(soci::session& sql, const soci::soci_error& e) const
{
  if (m_dialect != Dialect::Postgres)
    return false;
  const auto* pg = dynamic_cast<const soci::postgresql_soci_error*>(&e);
  const std::string state = pg ? pg->sqlstate() : std::string();
  // Class 08 is a connection failure; 57P01-57P03 are the server shutting
  // down or starting up (a restart, a failover, a terminated backend).
  if (state.rfind("08", 0) == 0 || state == "57P01" || state == "57P02" || state == "57P03")
    return true;
  auto* backend = static_cast<soci::postgresql_session_backend*>(sql.get_backend());
  return !backend || PQstatus(backend->conn_) != CONNECTION_OK;
}

void Database::noteFailure(const soci::soci_error& e)
{
  bool damaged = false;
  if (const auto* lite = dynamic_cast<const soci::sqlite3_soci_error*>(&e)) {
    const int code = lite->result() & 0xff;
    damaged = code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
  } else if (const auto* pg = dynamic_cast<const soci::postgresql_soci_error*>(&e)) {
    damaged = pg->sqlstate() == "XX001" || pg->sqlstate() == "XX002";
  }
  if (damaged && !m_damaged.exchange(true))
    log::error("db", "the database reports damage; health answers \"damaged\" until the server is restarted: ",
               loggableDbError(e));
}

bool Database::refusesWrites(const soci::soci_error& e)
{
  if (const auto* lite = dynamic_cast<const soci::sqlite3_soci_error*>(&e)) {
    const int code = lite->result() & 0xff;
    return code == SQLITE_READONLY || code == SQLITE_FULL;
  }
  if (const auto* pg = dynamic_cast<const soci::postgresql_soci_error*>(&e))
    return pg->sqlstate() == "25006" || pg->sqlstate() == "53100";
  return false;
}

Database::Lease::Lease(Database& db) : m_db(db), m_pos(db.m_pool->lease())
{
  bool broken = false;
  {
    std::lock_guard lock(m_db.m_stateMutex);
    broken = m_db.m_broken[m_pos];
  }
  if (broken) {
    try {
      m_db.reopen(m_pos);
    } catch (...) {
      m_db.m_pool->give_back(m_pos);
      throw;
    }
  }
}

Database::Lease::~Lease() { m_db.m_pool->give_back(m_pos); }

bool Database::Lease::lost(const soci::soci_error& e)
{
  if (!m_db.connectionLost(sql(), e))
    return false;
  std::lock_guard lock(m_db.m_stateMutex);
  m_db.m_broken[m_pos] = true;
  return true;
}

void Database::Lease::reopen() { m_db.reopen(m_pos); }

const char* dbHealthName(DbHealth health)
{
  switch (health) {
  case DbHealth::Ready:
    return "ready";
  case DbHealth::Unreachable:
    return "unreachable";
  case DbHealth::NotWritable:
    return "not-writable";
  case DbHealth::Damaged:
    return "damaged";
  }
  return "unreachable";
}

DbHealth Database::health()
{
  if (m_damaged)
    return DbHealth::Damaged;
  std::lock_guard lock(m_healthMutex);
  const auto now = std::chrono::steady_clock::now();
  if (m_healthAt == std::chrono::steady_clock::time_point{} || now - m_healthAt >= std::chrono::seconds(1)) {
    m_lastHealth = probe();
    m_healthAt = std::chrono::steady_clock::now();
  }
  return m_damaged ? DbHealth::Damaged : m_lastHealth;
}

DbHealth Database::probe()
{
  try {
    // Rewrites one row with its own value: a real commit (a WAL frame on
    // SQLite, a WAL record on PostgreSQL) that changes nothing.
    write([](soci::session& sql) {
      sql << "UPDATE schema_migrations SET applied_at = applied_at WHERE version = "
             "(SELECT MIN(version) FROM schema_migrations)";
    });
    return DbHealth::Ready;
  } catch (const DatabaseRefusesWrites& e) {
    log::warn("db", "health: ", e.what());
    return DbHealth::NotWritable;
  } catch (const DatabaseUnavailable& e) {
    log::warn("db", "health: ", e.what());
    return DbHealth::Unreachable;
  } catch (const std::exception& e) {
    log::warn("db", "health: the database cannot be written: ", loggableDbError(e));
    return m_damaged ? DbHealth::Damaged : DbHealth::NotWritable;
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
