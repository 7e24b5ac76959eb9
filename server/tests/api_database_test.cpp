// The database as operators meet it: restarts of PostgreSQL under load,
// a database that refuses writes, a damaged file, files the service may not
// write at start-up, and several servers creating one data directory at once.
#include "security/local_ca.hpp"
#include "server_process.hpp"
#include "test_paths.h"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <soci/soci.h>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <latch>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace brivane::test {
namespace {

namespace fs = std::filesystem;
namespace json = boost::json;

std::string env(const char* name)
{
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool onPostgres() { return !env("BRIVANE_TEST_DATABASE").empty(); }

// A connection of the test's own to the PostgreSQL database of the run.
std::unique_ptr<soci::session> postgresSession()
{
  std::string url = env("BRIVANE_TEST_DATABASE");
  if (url.rfind("postgresql:", 0) == 0 && url.rfind("postgresql://", 0) != 0)
    url = url.substr(11);
  return std::make_unique<soci::session>(soci::postgresql, url);
}

// Every connection to the run's database but the caller's own ends, as it
// does when a backend is terminated or the server fails over.
void terminateOtherBackends(soci::session& sql)
{
  sql << "SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity "
         "WHERE datname = current_database() AND pid <> pg_backend_pid()";
}

HttpResult healthOf(TestServer& server)
{
  try {
    return server.client().request("GET", "/api/health");
  } catch (const std::exception&) {
    return {};
  }
}

std::string databaseState(const HttpResult& r)
{
  try {
    return std::string(r.json().at("database").as_string());
  } catch (const std::exception&) {
    return "";
  }
}

// Two instances on one PostgreSQL database keep taking writes while the
// cluster restarts (pg_ctl restart -m fast ends every connection). Each must
// answer again within a few seconds without being restarted itself; during
// the restart a request is answered 503 (never 500), and every write that was
// acknowledged with 2xx is in the list afterwards. Mail sent after the
// restart leaves through each instance's sender.
TEST(DatabaseRecovery, InstancesAnswerAgainAfterAClusterRestartWithoutLosingAcknowledgedWrites)
{
  if (!onPostgres())
    GTEST_SKIP() << "needs the PostgreSQL cluster of the server.postgresql run";
  const std::string ctl = env("BRIVANE_TEST_PG_CTL"), data = env("BRIVANE_TEST_PG_DATA"),
                    logFile = env("BRIVANE_TEST_PG_LOG");
  ASSERT_FALSE(ctl.empty() || data.empty() || logFile.empty())
      << "with-postgres.sh must export BRIVANE_TEST_PG_CTL, BRIVANE_TEST_PG_DATA and BRIVANE_TEST_PG_LOG";

  TestServer a, b;
  const Account account = signUp(a);
  std::vector<TestServer*> servers{&a, &b};

  std::mutex mutex;
  std::set<std::string> acknowledged;
  std::map<unsigned, int> statuses;
  std::vector<std::string> unexpected;
  std::atomic<bool> stop{false};
  std::atomic<int> ackCount{0};
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w) {
    writers.emplace_back([&, w] {
      const Api api(*servers[w % 2], account.token);
      for (int i = 0; !stop; ++i) {
        const std::string name = "Writer " + std::to_string(w) + " #" + std::to_string(i);
        HttpResult r;
        try {
          r = api.post("/clients", clientJson(name));
        } catch (const std::exception& e) {
          std::lock_guard lock(mutex);
          unexpected.push_back(name + ": " + e.what());
          continue;
        }
        std::lock_guard lock(mutex);
        ++statuses[r.status];
        if (r.status >= 200 && r.status < 300) {
          acknowledged.insert(name);
          ++ackCount;
        } else if (r.status != 503) {
          unexpected.push_back(name + ": " + std::to_string(r.status) + " " + r.body);
        }
      }
    });
  }
  struct Join {
    std::atomic<bool>& stop;
    std::vector<std::thread>& threads;
    ~Join()
    {
      stop = true;
      for (auto& t : threads)
        t.join();
    }
  } join{stop, writers};

  ASSERT_TRUE(waitFor([&] { return ackCount >= 20; })) << "the writers got no write through before the restart";
  const std::string restart = ctl + " -D '" + data + "' -l '" + logFile + "' -w -t 60 -m fast restart >/dev/null";
  ASSERT_EQ(std::system(restart.c_str()), 0) << restart;

  // Both answer again, health and writes alike, within a few seconds.
  const int before = ackCount;
  for (TestServer* server : servers) {
    EXPECT_TRUE(waitFor([&] { return healthOf(*server).status == 200u; }, std::chrono::seconds(10)))
        << "health did not report ready again after the restart";
  }
  EXPECT_TRUE(waitFor([&] { return ackCount >= before + 20; }, std::chrono::seconds(10)))
      << "writes were not acknowledged again after the restart";
  stop = true;
  for (auto& t : writers)
    t.join();
  writers.clear();

  EXPECT_TRUE(unexpected.empty()) << unexpected.size() << " answers were neither 2xx nor 503, the first: "
                                  << (unexpected.empty() ? "" : unexpected.front());
  // Every acknowledged write is there, read through either instance.
  for (TestServer* server : servers) {
    const HttpResult list = Api(*server, account.token).get("/clients");
    ASSERT_EQ(list.status, 200u) << list.body;
    std::set<std::string> listed;
    const json::value body = list.json();
    for (const auto& c : body.at("data").as_array())
      listed.insert(std::string(c.at("name").as_string()));
    std::size_t missing = 0;
    for (const std::string& name : acknowledged)
      missing += listed.count(name) == 0;
    EXPECT_EQ(missing, 0u) << "of " << acknowledged.size() << " acknowledged writes";
  }

  // Each instance reaches the database to queue mail again, and the mail
  // leaves (through whichever instance's sender takes it).
  auto delivered = [&] {
    int count = 0;
    for (TestServer* server : servers) {
      const fs::path outbox = fs::path(server->dataDir()) / "outbox";
      if (!fs::exists(outbox))
        continue;
      for (const auto& entry : fs::directory_iterator(outbox)) {
        std::ifstream in(entry.path());
        std::stringstream ss;
        ss << in.rdbuf();
        count += ss.str().find("To: " + account.email + "\r\n") != std::string::npos;
      }
    }
    return count;
  };
  const int mailBefore = delivered();
  for (std::size_t i = 0; i < servers.size(); ++i) {
    const HttpResult reset = Api(*servers[i]).post("/reset-password", json::object{{"email", account.email}});
    ASSERT_EQ(reset.status, 200u) << reset.body;
    EXPECT_TRUE(waitFor([&] { return delivered() >= mailBefore + int(i) + 1; }))
        << "the reset mail was not delivered after the restart";
  }
}

// A database that can be read but not written (here PostgreSQL turned
// read-only, as a standby is after a failover) is not healthy, and a write
// is answered 503, not 500. Connections opened again after their backend
// was terminated reach the database on their own.
TEST(DatabaseRecovery, HealthReportsADatabaseThatCannotBeWritten)
{
  if (!onPostgres())
    GTEST_SKIP() << "needs the PostgreSQL cluster of the server.postgresql run";
  TestServer server;
  const Account account = signUp(server);
  const Api api(server, account.token);
  ASSERT_EQ(healthOf(server).status, 200u);

  auto sql = postgresSession();
  struct Writable {
    soci::session& sql;
    ~Writable()
    {
      sql << "ALTER DATABASE brivane_test RESET default_transaction_read_only";
      terminateOtherBackends(sql);
    }
  } writable{*sql};
  *sql << "ALTER DATABASE brivane_test SET default_transaction_read_only = on";
  terminateOtherBackends(*sql);

  HttpResult health;
  EXPECT_TRUE(waitFor([&] { return (health = healthOf(server)).status == 503u; }))
      << "health still reports " << health.status << " " << health.body;
  EXPECT_EQ(databaseState(health), "not-writable") << health.body;
  EXPECT_FALSE(health.message().empty());
  const HttpResult refused = api.post("/clients", clientJson("Refused"));
  EXPECT_EQ(refused.status, 503u) << refused.body;
  EXPECT_FALSE(refused.message().empty());
  EXPECT_EQ(api.get("/clients").status, 200u) << "reads go on while writes are refused";

  *sql << "ALTER DATABASE brivane_test RESET default_transaction_read_only";
  terminateOtherBackends(*sql);
  EXPECT_TRUE(waitFor([&] { return healthOf(server).status == 200u; }));
  EXPECT_EQ(api.post("/clients", clientJson("Accepted")).status, 200u);
}

// A page of the database damaged on disk: the list that reads it fails, and
// from then on health says "damaged" instead of 200.
TEST(Health, ReportsADamagedDatabase)
{
  if (onPostgres())
    GTEST_SKIP() << "damages an SQLite file";
  TestServer server;
  const Account account = signUp(server);
  const Api api(server, account.token);
  for (int i = 0; i < 5; ++i)
    ASSERT_EQ(api.post("/clients", clientJson("Client " + std::to_string(i))).status, 200u);
  HttpResult health = healthOf(server);
  ASSERT_EQ(health.status, 200u) << health.body;
  EXPECT_EQ(databaseState(health), "ready");

  // Everything into the main file, then garbage over the clients table's
  // first page.
  const std::string file = (fs::path(server.dataDir()) / "brivane.sqlite3").string();
  long long pageSize = 0, rootPage = 0;
  {
    soci::session sql(soci::sqlite3, "db=\"" + file + "\" timeout=10");
    sql << "PRAGMA wal_checkpoint(TRUNCATE)";
    sql << "PRAGMA page_size", soci::into(pageSize);
    sql << "SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = 'clients'", soci::into(rootPage);
  }
  ASSERT_GT(rootPage, 0);
  {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp((rootPage - 1) * pageSize);
    const std::string garbage(static_cast<std::size_t>(pageSize), '\xab');
    f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    ASSERT_TRUE(f.good());
  }
  // A commit elsewhere (the health check's own) makes every connection drop
  // the pages it kept and read the file again.
  ASSERT_TRUE(waitFor([&] { return healthOf(server).status == 200u; }));

  EXPECT_EQ(api.get("/clients").status, 500u);
  health = healthOf(server);
  EXPECT_EQ(health.status, 503u) << health.body;
  EXPECT_EQ(databaseState(health), "damaged") << health.body;
  EXPECT_FALSE(health.message().empty());
}

#ifdef BRIVANE_SERVER_BINARY
// Runs the program on `dir` until it says it listens (then stops it) or
// ends; returns its exit status (0 when it listened) and everything it wrote.
// As root it runs as "nobody", for whom file modes count.
std::pair<int, std::string> runProgram(const fs::path& dir)
{
  const ServerProcess p = startServerProgram(dir.string(), {"--log-level", "warn"}, true, [] {
    return ::geteuid() != 0 || (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0);
  });
  if (!p.out)
    return {-1, "pipe failed"};
  const pid_t pid = p.pid;
  FILE* f = p.out;
  std::string output;
  bool listening = false;
  char line[4096];
  while (!listening && std::fgets(line, sizeof line, f)) {
    output += line;
    listening = output.find("listening on") != std::string::npos;
  }
  if (listening)
    ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::fclose(f);
  if (listening)
    return {0, output};
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), output};
}

// A data directory the program made on its first start.
fs::path preparedDataDir(const std::string& name)
{
  const fs::path dir = fs::temp_directory_path() / ("brivane-start-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  if (::geteuid() == 0 && ::chown(dir.c_str(), 65534, 65534) != 0)
    return {};
  const auto [status, output] = runProgram(dir);
  if (status != 0 || !fs::exists(dir / "brivane.sqlite3"))
    ADD_FAILURE() << "the first start failed: " << output;
  return dir;
}

// A database the service may not write stops the start with a message that
// names the file in the way, instead of a service that looks healthy and
// refuses every change, or a message that names no file.
// As root the program runs as "nobody" (above), which cannot start it from a
// checkout inside a folder closed to others (as `mktemp -d` makes them).
bool programReachableByNobody()
{
  if (::geteuid() != 0)
    return true;
  for (fs::path at = fs::absolute(fs::path(BRIVANE_SERVER_BINARY)).parent_path(); !at.empty();
       at = at.parent_path()) {
    std::error_code error;
    const fs::perms perms = fs::status(at, error).permissions();
    if (error || (perms & fs::perms::others_exec) == fs::perms::none)
      return false;
    if (at == at.root_path())
      break;
  }
  return true;
}

TEST(Startup, NamesTheDatabaseFileItCannotWrite)
{
  if (!programReachableByNobody())
    GTEST_SKIP() << "a folder above the server program is closed to others, so it cannot run as nobody";
  struct Case {
    const char* name;
    const char* blockingSuffix; // appended to the database's path
  };
  for (const Case& c : {Case{"readonly-file", ""}, Case{"readonly-shm", "-shm"}}) {
    SCOPED_TRACE(c.name);
    const fs::path dir = preparedDataDir(c.name);
    ASSERT_FALSE(dir.empty());
    const std::string database = (dir / "brivane.sqlite3").string();
    const std::string blocking = database + c.blockingSuffix;
    if (std::string(c.blockingSuffix).empty()) {
      fs::permissions(database, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                      fs::perm_options::replace);
    } else {
      // Left behind by a run as another user (root here when the tests run
      // as root), readable by all and writable by none.
      std::ofstream(blocking, std::ios::binary) << std::string(32768, '\0');
      fs::permissions(blocking, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                      fs::perm_options::replace);
    }
    const auto [status, output] = runProgram(dir);
    EXPECT_NE(status, 0) << "the program started on a database it cannot write:\n" << output;
    EXPECT_NE(output.find(blocking + " (owner uid"), std::string::npos)
        << "the message does not name " << blocking << ":\n" << output;
    fs::remove_all(dir);
  }
}
#endif

// Servers started at once on a fresh data directory: every one must end up
// with the one CA's files, so that each serves a certificate the CA file
// clients are told to trust has signed.
TEST(LocalCa, ServersStartedAtOnceShareOneCa)
{
  auto readFile = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  for (int round = 0; round < 5; ++round) {
    const fs::path dir =
        fs::temp_directory_path() / ("brivane-ca-" + std::to_string(::getpid()) + "-" + std::to_string(round));
    fs::remove_all(dir);
    constexpr int kServers = 3;
    std::latch start(kServers);
    std::vector<std::pair<std::string, std::string>> seen(kServers); // (CA, server certificate) as each loaded them
    std::vector<std::string> errors(kServers);
    std::vector<std::thread> threads;
    for (int i = 0; i < kServers; ++i) {
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        try {
          const TlsFiles files = ensureLocalCertificates(dir.string());
          seen[i] = {readFile(files.caCertificate), readFile(files.certificateChain)};
        } catch (const std::exception& e) {
          errors[i] = e.what();
        }
      });
    }
    for (auto& t : threads)
      t.join();
    for (int i = 0; i < kServers; ++i) {
      ASSERT_EQ(errors[i], "");
      EXPECT_EQ(seen[i].first, seen[0].first) << "round " << round << ": server " << i << " saw another CA";
      // The certificate a server loaded is signed by the CA it was told of.
      BIO* caBio = BIO_new_mem_buf(seen[i].first.data(), static_cast<int>(seen[i].first.size()));
      BIO* certBio = BIO_new_mem_buf(seen[i].second.data(), static_cast<int>(seen[i].second.size()));
      X509* ca = PEM_read_bio_X509(caBio, nullptr, nullptr, nullptr);
      X509* cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
      ASSERT_NE(ca, nullptr);
      ASSERT_NE(cert, nullptr);
      EXPECT_EQ(X509_verify(cert, X509_get0_pubkey(ca)), 1) << "round " << round << ": server " << i;
      X509_free(ca);
      X509_free(cert);
      BIO_free(caBio);
      BIO_free(certBio);
    }
    fs::remove_all(dir);
  }
}

} // namespace
} // namespace brivane::test
