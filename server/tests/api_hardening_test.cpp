// The server under abuse and failure: races between requests, limits per
// account, address and connection, mail servers that do not answer, slow
// password hashing, hostile Host headers, shutdown with handshakes pending.
#include "server_process.hpp"
#include "test_support.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brivane::test {
namespace {
namespace json = boost::json;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

// Runs `count` copies of `fn` at once and returns their results.
template <class Fn>
auto inParallel(int count, Fn fn)
{
  std::vector<std::future<decltype(fn(0))>> futures;
  for (int i = 0; i < count; ++i)
    futures.push_back(std::async(std::launch::async, fn, i));
  std::vector<decltype(fn(0))> out;
  for (auto& f : futures)
    out.push_back(f.get());
  return out;
}

std::map<std::string, std::string> from(const std::string& address) { return {{"X-Forwarded-For", address}}; }

HttpResult postFrom(const HttpsClient& c, const std::string& address, const std::string& path, const json::object& body,
                    const std::string& token = {})
{
  return c.request("POST", "/api" + path, json::serialize(body), token, from(address));
}

unsigned short freePort()
{
  net::io_context ioc;
  tcp::acceptor a(ioc, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0));
  return a.local_endpoint().port();
}

// ---------------------------------------------------------------- database

TEST(Database, ErrorsNameNoBoundValuesAndDuplicatesAreRecognised)
{
  TestServer& server = TestServer::shared();
  const Account a = signUp(server);
  try {
    server.app().db().write([&](soci::session& sql) {
      const std::string hash = "secret-hash-value";
      sql << "INSERT INTO users (email, password_hash, language, created_at) VALUES (:e, :h, 'en', 0)",
          soci::use(a.email), soci::use(hash);
    });
    FAIL() << "a second user with the same address was stored";
  } catch (const soci::soci_error& e) {
    EXPECT_EQ(classifyDbFailure(e), DbFailure::UniqueViolation) << e.what();
    const std::string logged = loggableDbError(e);
    EXPECT_FALSE(logged.empty());
    for (const std::string& secret : {a.email, std::string("secret-hash-value")})
      EXPECT_EQ(logged.find(secret), std::string::npos) << logged;
  }
}

TEST(Database, ParallelRegistrationsOfOneAddressAnswer409NotAFailure)
{
  TestServer& server = TestServer::shared();
  const std::string email = uniqueEmail("race");
  const auto results = inParallel(6, [&](int) {
    return Api(server).post("/register", {{"email", email}, {"password", "secret1"}});
  });
  int created = 0;
  for (const HttpResult& r : results) {
    if (r.status == 200)
      ++created;
    else {
      EXPECT_EQ(r.status, 409u) << r.body;
      EXPECT_NE(r.message().find("already registered"), std::string::npos) << r.body;
    }
  }
  EXPECT_EQ(created, 1);
}

TEST(Database, ParallelVotesOfOneUserToggleOneAtATime)
{
  TestServer& server = TestServer::shared();
  const Account author = signUp(server);
  const Account voter = signUp(server);
  const auto id = dataId(Api(server, author.token)
                             .post("/feature-suggestion/create",
                                   {{"title", "Offline mode"}, {"description", "Keep working without a network."}}));
  const auto results = inParallel(8, [&](int) {
    return Api(server, voter.token).post("/feature-suggestion/vote", {{"feature_suggestion_id", id}});
  });
  std::vector<std::int64_t> counts;
  for (const HttpResult& r : results) {
    ASSERT_EQ(r.status, 200u) << r.body;
    counts.push_back(r.json().at("feature_vote_count").as_int64());
  }
  // Eight toggles in turn: on, off, on, ... so four answers say 1, four say 0, and the vote is off.
  EXPECT_EQ(std::count(counts.begin(), counts.end(), 1), 4);
  EXPECT_EQ(std::count(counts.begin(), counts.end(), 0), 4);
  const json::array list = Api(server, voter.token).get("/feature-suggestion/list/").json().at("data").as_array();
  for (const json::value& s : list) {
    if (s.at("id") == id) {
      EXPECT_EQ(s.at("count"), 0);
    }
  }
}

// ---------------------------------------------------------------- sessions

TEST(Sessions, SignOutEndsTheTokenAndItsExportsOnly)
{
  TestServer& server = TestServer::shared();
  const Account a = signUp(server);
  Api anon(server);
  const std::string other(
      anon.post("/login", {{"email", a.email}, {"password", a.password}}).json().at("token").as_string());
  Api api(server, a.token);
  const std::string url(api.get("/export-data").json().at("export_data_url").as_string());
  const std::string otherUrl(Api(server, other).get("/export-data").json().at("export_data_url").as_string());
  const HttpsClient c = server.client();
  // The sign-in's addresses work until it ends (a download ends its own
  // address, so this one is not `url`).
  const std::string seen(api.get("/export-data").json().at("export_data_url").as_string());
  ASSERT_EQ(c.request("GET", seen.substr(seen.find("/api/"))).status, 200u);

  const HttpResult r = api.post("/logout", json::object{});
  ASSERT_EQ(r.status, 200u) << r.body;
  EXPECT_EQ(r.json().at("result"), true);
  EXPECT_EQ(api.get("/user/").status, 401u);
  EXPECT_EQ(api.post("/logout", json::object{}).status, 401u);
  EXPECT_EQ(c.request("GET", url.substr(url.find("/api/"))).status, 404u);
  // The other sign-in of the same account lives on, with its export.
  EXPECT_EQ(Api(server, other).get("/user/").status, 200u);
  EXPECT_EQ(c.request("GET", otherUrl.substr(otherUrl.find("/api/"))).status, 200u);
}

TEST(Sessions, PasswordChangeEndsOpenExports)
{
  TestServer& server = TestServer::shared();
  const Account a = signUp(server);
  Api api(server, a.token);
  const std::string url(api.get("/export-data").json().at("export_data_url").as_string());
  ASSERT_EQ(api.post("/new-password-create", {{"password", "changed 1"}, {"password_confirmation", "changed 1"}}).status,
            200u);
  EXPECT_EQ(server.client().request("GET", url.substr(url.find("/api/"))).status, 404u);
}

TEST(Sessions, PasswordChangeSendsTheOwnerANotice)
{
  TestServer server;
  const Account a = signUp(server);
  ASSERT_EQ(Api(server, a.token)
                .post("/new-password-create", {{"password", "changed 1"}, {"password_confirmation", "changed 1"}})
                .status,
            200u);
  ASSERT_TRUE(waitFor([&] {
    const auto outbox = std::filesystem::path(server.dataDir()) / "outbox";
    if (!std::filesystem::exists(outbox))
      return false;
    for (const auto& entry : std::filesystem::directory_iterator(outbox)) {
      std::ifstream in(entry.path());
      std::stringstream ss;
      ss << in.rdbuf();
      if (ss.str().find("To: " + a.email + "\r\n") != std::string::npos &&
          ss.str().find("password of your Brivane account was just changed") != std::string::npos)
        return true;
    }
    return false;
  })) << "no notice of the password change";
}

TEST(Sessions, ResetVerificationEndsOtherSessions)
{
  TestServer& server = TestServer::shared();
  const Account a = signUp(server);
  Api anon(server);
  ASSERT_EQ(anon.post("/reset-password", {{"email", a.email}}).status, 200u);
  const std::string code = resetCodeFromOutbox(server.dataDir(), a.email);
  ASSERT_EQ(code.size(), 6u);
  const HttpResult r = anon.post("/verify-reset-password", {{"email", a.email}, {"otp", code}});
  ASSERT_EQ(r.status, 200u) << r.body;
  EXPECT_EQ(Api(server, a.token).get("/user/").status, 401u);
  EXPECT_EQ(Api(server, std::string(r.json().at("token").as_string())).get("/user/").status, 200u);
}

// ---------------------------------------------------------------- per-account limits

TEST(AccountLimits, FailedSignInsLockOutOthersButNotTheOwnersAddress)
{
  TestServer server([](Settings& s) {
    s.trustProxy = true;
    s.loginFailuresPerHour = 5;
  });
  const Account a = signUp(server);
  const HttpsClient c = server.client();
  const json::object right{{"email", a.email}, {"password", a.password}};
  const json::object wrong{{"email", a.email}, {"password", "guess"}};
  ASSERT_EQ(postFrom(c, "198.51.100.1", "/login", right).status, 200u); // the owner's address

  // Five guesses, each from another address, so no address limit is involved.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(postFrom(c, "203.0.113." + std::to_string(i + 1), "/login", wrong).status, 401u);
  const HttpResult locked = postFrom(c, "203.0.113.99", "/login", right);
  EXPECT_EQ(locked.status, 429u) << locked.body;
  EXPECT_EQ(locked.headers.count("retry-after"), 1u);
  EXPECT_FALSE(locked.message().empty());

  // The owner, from an address they signed in from before, still gets in...
  EXPECT_EQ(postFrom(c, "198.51.100.1", "/login", right).status, 200u);
  // ...and has a budget of their own, not an unlimited one.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(postFrom(c, "198.51.100.1", "/login", wrong).status, 401u);
  EXPECT_EQ(postFrom(c, "198.51.100.1", "/login", right).status, 429u);
}

TEST(AccountLimits, WrongResetCodesCountPerAccountAcrossNewCodes)
{
  TestServer server([](Settings& s) { s.trustProxy = true; });
  ASSERT_EQ(server.settings().resetFailuresPerHour, 10u); // the default is what is tested
  const Account a = signUp(server);
  const HttpsClient c = server.client();
  int address = 0;
  auto guessWrongFiveTimes = [&] {
    const std::string code = resetCodeFromOutbox(server.dataDir(), a.email);
    ASSERT_EQ(code.size(), 6u);
    const std::string wrong = code == "000000" ? "111111" : "000000";
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(postFrom(c, "203.0.113." + std::to_string(++address), "/verify-reset-password",
                         {{"email", a.email}, {"otp", wrong}})
                    .status,
                422u);
  };
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(postFrom(c, "203.0.113.200", "/reset-password", {{"email", a.email}}).status, 200u);
    guessWrongFiveTimes();
  }
  // Ten wrong codes this hour: even the right code of a fresh mail is refused.
  ASSERT_EQ(postFrom(c, "203.0.113.200", "/reset-password", {{"email", a.email}}).status, 200u);
  const std::string code = resetCodeFromOutbox(server.dataDir(), a.email);
  const HttpResult r = postFrom(c, "203.0.113.201", "/verify-reset-password", {{"email", a.email}, {"otp", code}});
  EXPECT_EQ(r.status, 429u) << r.body;
  EXPECT_EQ(r.headers.count("retry-after"), 1u);
  // The password still works.
  EXPECT_EQ(Api(server).post("/login", {{"email", a.email}, {"password", a.password}}).status, 200u);
}

TEST(AccountLimits, RegistrationAndPasswordChangeAreLimitedPerAddress)
{
  TestServer server([](Settings& s) { s.authRateLimit = 2; });
  Api anon(server);
  Account a = signUp(server); // the first registration of the address
  EXPECT_EQ(anon.post("/register", {{"email", uniqueEmail()}, {"password", "secret1"}}).status, 200u);
  HttpResult r = anon.post("/register", {{"email", uniqueEmail()}, {"password", "secret1"}});
  EXPECT_EQ(r.status, 429u);
  EXPECT_EQ(r.headers.count("retry-after"), 1u);

  const json::object change{{"password", "changed 1"}, {"password_confirmation", "changed 1"}};
  for (int i = 0; i < 2; ++i) {
    r = Api(server, a.token).post("/new-password-create", change);
    ASSERT_EQ(r.status, 200u) << r.body;
    a.token = std::string(r.json().at("token").as_string());
  }
  EXPECT_EQ(Api(server, a.token).post("/new-password-create", change).status, 429u);
}

// ---------------------------------------------------------------- mail

// Accepts connections and never says a word; notices when the peer hangs up.
class SilentMailServer {
public:
  SilentMailServer() : m_acceptor(m_ioc, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0))
  {
    m_thread = std::thread([this] {
      boost::system::error_code ec;
      tcp::socket socket(m_ioc);
      m_acceptor.accept(socket, ec);
      if (ec)
        return;
      m_accepted = true;
      char byte;
      socket.read_some(net::buffer(&byte, 1), ec); // returns when the sender gives up
      m_closed = true;
    });
  }
  ~SilentMailServer()
  {
    boost::system::error_code ignored;
    m_acceptor.close(ignored);
    m_thread.join();
  }
  [[nodiscard]] unsigned short port() const { return m_acceptor.local_endpoint().port(); }
  std::atomic<bool> m_accepted{false};
  std::atomic<bool> m_closed{false};

private:
  net::io_context m_ioc;
  tcp::acceptor m_acceptor;
  std::thread m_thread;
};

TEST(Mail, ASilentMailServerHoldsUpNoRequest)
{
  SilentMailServer smtp;
  TestServer server([&](Settings& s) {
    s.smtp.host = "127.0.0.1";
    s.smtp.port = smtp.port();
    s.smtp.security = SmtpSecurity::None;
    s.smtp.timeoutSeconds = 1;
  });
  const Account a = signUp(server);
  Api anon(server);
  const HttpResult r = anon.post("/reset-password", {{"email", a.email}});
  EXPECT_EQ(r.status, 200u) << r.body;
  ASSERT_TRUE(waitFor([&] { return smtp.m_accepted.load(); }));
  // While the sender waits for a greeting, requests go on as usual.
  EXPECT_EQ(anon.get("/health").status, 200u);
  EXPECT_EQ(Api(server, a.token).get("/projects/").status, 200u);
  // The sender gives up after its time-out and keeps the mail for another try.
  ASSERT_TRUE(waitFor([&] { return smtp.m_closed.load(); }, 10s));
  long long attempts = 0, due = 0;
  ASSERT_TRUE(waitFor([&] {
    server.app().db().read([&](soci::session& sql) {
      sql << "SELECT attempts, next_attempt_at FROM mail_queue", soci::into(attempts), soci::into(due);
    });
    return due > unixNow();
  }));
  EXPECT_EQ(attempts, 1);
}

TEST(Mail, ARealSmtpServerReceivesTheCode)
{
  const std::string python = "/usr/bin/python3";
  ASSERT_TRUE(std::filesystem::exists(python)) << "Debian's python3 with python3-aiosmtpd is needed";
  const auto maildir = std::filesystem::temp_directory_path() / ("brivane-smtp-" + std::to_string(::getpid()));
  std::filesystem::remove_all(maildir);
  const unsigned short port = freePort();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const std::string listen = "127.0.0.1:" + std::to_string(port);
    ::execl(python.c_str(), python.c_str(), "-m", "aiosmtpd", "-n", "-l", listen.c_str(), "-c",
            "aiosmtpd.handlers.Mailbox", maildir.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  struct Reap {
    pid_t pid;
    std::filesystem::path dir;
    ~Reap()
    {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
      std::filesystem::remove_all(dir);
    }
  } reap{pid, maildir};
  ASSERT_TRUE(waitFor([&] {
    net::io_context ioc;
    tcp::socket s(ioc);
    boost::system::error_code ec;
    s.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), ec);
    return !ec;
  })) << "aiosmtpd (python3-aiosmtpd) did not start";

  TestServer server([&](Settings& s) {
    s.smtp.host = "127.0.0.1";
    s.smtp.port = port;
    s.smtp.security = SmtpSecurity::None;
    s.smtp.timeoutSeconds = 5;
  });
  const Account a = signUp(server);
  Api anon(server);
  ASSERT_EQ(anon.post("/reset-password", {{"email", a.email}}).status, 200u);

  std::string code;
  static const std::regex codeLine(R"(\n\s+(\d{6})\r?\n)");
  ASSERT_TRUE(waitFor([&] {
    if (!std::filesystem::exists(maildir / "new"))
      return false;
    for (const auto& entry : std::filesystem::directory_iterator(maildir / "new")) {
      std::ifstream in(entry.path());
      std::stringstream ss;
      ss << in.rdbuf();
      std::smatch m;
      const std::string text = ss.str();
      if (text.find(a.email) != std::string::npos && std::regex_search(text, m, codeLine))
        code = m[1];
    }
    return !code.empty();
  })) << "no mail arrived";
  const HttpResult r = anon.post("/verify-reset-password", {{"email", a.email}, {"otp", code}});
  EXPECT_EQ(r.status, 200u) << r.body;
  // Delivered mail leaves the queue (its body holds the code).
  EXPECT_TRUE(waitFor([&] { return mailFor(server, a.email) == 0; }));
}

// ---------------------------------------------------------------- password hashing

// Hashing runs on its own threads, never on the workers or the network
// thread: with the one hashing thread held inside a sign-up (its password
// hashed, its account not yet written) and a single worker, a health check
// is still answered. Were sign-ups handled on the workers, the held one would
// take the only worker and the health check would wait for it. Shown by what
// is held, not by timing (a loaded machine makes every answer slow); the
// latency itself is measured by the benchmarks.
TEST(Hashing, HealthChecksAreAnsweredWhileEveryHasherIsBusy)
{
  TestServer server([](Settings& s) {
    s.hashThreads = 1;
    s.workerThreads = 1;
  });
  Api anon(server);
  StepGate gate(server, "registration-hashed", "POST", "/api/register");
  auto registration = std::async(std::launch::async, [&] {
    return anon.post("/register", {{"email", uniqueEmail("held")}, {"password", "secret1"}}).status;
  });
  ASSERT_TRUE(gate.waitUntilHeld());
  auto health = std::async(std::launch::async, [&] { return anon.get("/health").status; });
  const bool answered = health.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  // Released before any verdict, so a failure ends instead of waiting on
  // the held sign-up for ever.
  gate.release();
  EXPECT_TRUE(answered) << "the health check waited for the held sign-up";
  EXPECT_EQ(health.get(), 200u);
  EXPECT_EQ(registration.get(), 200u);
}

// ---------------------------------------------------------------- exports

TEST(ExportAddresses, AddressesIgnoreTheHostHeaderUnlessAProxyIsTrusted)
{
  struct Case {
    const char* name;
    std::function<void(Settings&)> adjust;
    std::string expectedPrefix; // "" : the listening address
  } cases[] = {
      {"direct", [](Settings&) {}, ""},
      {"public url", [](Settings& s) { s.publicUrl = "https://crm.example.com"; }, "https://crm.example.com/api/exports/"},
      {"trusted proxy", [](Settings& s) { s.trustProxy = true; }, "https://evil.example/api/exports/"},
  };
  for (const Case& c : cases) {
    TestServer server(c.adjust);
    const Account a = signUp(server);
    const HttpResult r = server.client().request("GET", "/api/export-data", {}, a.token, {{"Host", "evil.example"}});
    ASSERT_EQ(r.status, 200u) << c.name << ": " << r.body;
    const std::string url(r.json().at("export_data_url").as_string());
    const std::string expected =
        c.expectedPrefix.empty() ? "https://127.0.0.1:" + std::to_string(server.port()) + "/api/exports/" : c.expectedPrefix;
    EXPECT_EQ(url.rfind(expected, 0), 0u) << c.name << ": " << url;
  }
}

TEST(ExportAddresses, RateLimitedPerUser)
{
  TestServer server([](Settings& s) { s.exportRateLimit = 2; });
  const Account a = signUp(server);
  const Account b = signUp(server);
  Api api(server, a.token);
  EXPECT_EQ(api.get("/export-data").status, 200u);
  EXPECT_EQ(api.get("/export-data").status, 200u);
  const HttpResult r = api.get("/export-data");
  EXPECT_EQ(r.status, 429u);
  EXPECT_EQ(r.headers.count("retry-after"), 1u);
  EXPECT_EQ(Api(server, b.token).get("/export-data").status, 200u); // another user's budget
}

// ---------------------------------------------------------------- HTTP and TLS

TEST(Http, HeadAnswersHeadersWithoutABody)
{
  const HttpsClient c = TestServer::shared().client();
  // Two requests on one connection: a body after the HEAD answer would be
  // read as the start of the second answer.
  const std::string out = c.raw("HEAD /api/configs HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
                                "GET /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  ASSERT_EQ(out.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << out;
  const auto end = out.find("\r\n\r\n");
  ASSERT_NE(end, std::string::npos);
  const std::string head = out.substr(0, end);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(head, m, std::regex("Content-Length: (\\d+)"))) << head;
  EXPECT_GT(std::stoi(m[1]), 0); // the length a GET would have
  EXPECT_EQ(out.compare(end + 4, 17, "HTTP/1.1 200 OK\r\n"), 0) << out.substr(end + 4);
  EXPECT_NE(out.find("{\"result\":true,\"database\":\"ready\","), std::string::npos) << out;
}

// Connects with TLS 1.2 offering only `ciphers`; true when the handshake succeeds.
bool handshakes(unsigned short port, const std::string& caFile, const char* ciphers)
{
  net::io_context ioc;
  ssl::context ctx(ssl::context::tls_client);
  ctx.load_verify_file(caFile);
  SSL_CTX_set_max_proto_version(ctx.native_handle(), TLS1_2_VERSION);
  SSL_CTX_set_security_level(ctx.native_handle(), 0); // let the client offer what it likes
  if (SSL_CTX_set_cipher_list(ctx.native_handle(), ciphers) != 1)
    throw std::runtime_error("the client TLS library lacks these suites");
  ssl::stream<tcp::socket> stream(ioc, ctx);
  stream.next_layer().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
  boost::system::error_code ec;
  stream.handshake(ssl::stream_base::client, ec);
  return !ec;
}

TEST(Http, OnlyModernCipherSuites)
{
  TestServer& server = TestServer::shared();
  const std::string ca = server.dataDir() + "/tls/ca.pem";
  const struct {
    const char* ciphers;
    bool accepted;
  } cases[] = {
      {"ECDHE-ECDSA-AES128-GCM-SHA256", true},
      {"ECDHE-ECDSA-CHACHA20-POLY1305", true},
      {"ECDHE-ECDSA-AES128-SHA", false},    // CBC with SHA-1
      {"ECDHE-ECDSA-AES256-SHA384", false}, // CBC
      {"AES128-GCM-SHA256", false},         // no forward secrecy
  };
  for (const auto& c : cases)
    EXPECT_EQ(handshakes(server.port(), ca, c.ciphers), c.accepted) << c.ciphers;
}

TEST(Http, StopDropsPendingHandshakesAtOnce)
{
  auto server = std::make_unique<TestServer>();
  net::io_context ioc;
  tcp::socket silent(ioc);
  silent.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), server->port())); // never says hello
  // The connection must have reached the server before it stops.
  ASSERT_EQ(server->client().request("GET", "/api/health").status, 200u);
  const auto t0 = std::chrono::steady_clock::now();
  server->stop();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // Waiting for the silent peer would take the handshake time-out (10 s);
  // the bound is far from both that and an idle machine's few milliseconds.
  EXPECT_LT(seconds, 8.0);
}

TEST(Http, ConnectionsPerAddressAreCapped)
{
  TestServer server([](Settings& s) { s.maxConnectionsPerAddress = 2; });
  const std::string ca = server.dataDir() + "/tls/ca.pem";
  net::io_context ioc;
  ssl::context ctx(ssl::context::tls_client);
  ctx.load_verify_file(ca);
  auto open = [&] {
    auto s = std::make_unique<ssl::stream<tcp::socket>>(ioc, ctx);
    s->next_layer().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), server.port()));
    boost::system::error_code ec;
    s->handshake(ssl::stream_base::client, ec);
    return std::pair(std::move(s), ec);
  };
  auto [first, e1] = open();
  auto [second, e2] = open();
  ASSERT_FALSE(e1);
  ASSERT_FALSE(e2);
  auto [third, e3] = open();
  EXPECT_TRUE(e3) << "a third connection from one address was served";
  EXPECT_THROW(server.client().request("GET", "/api/health"), std::exception);
  // Once one closes, the address may connect again.
  boost::system::error_code ignored;
  first->next_layer().close(ignored);
  EXPECT_TRUE(waitFor([&] {
    try {
      return server.client().request("GET", "/api/health").status == 200u;
    } catch (const std::exception&) {
      return false;
    }
  }));
}

#ifdef BRIVANE_SERVER_BINARY
// CPU seconds (user + system) the process has used so far.
double cpuSeconds(pid_t pid)
{
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(stat.substr(stat.rfind(')') + 2)); // after "pid (name) "
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14)
      utime = std::stoull(field);
    if (i == 15)
      stime = std::stoull(field);
  }
  return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

// The program with few file descriptors: once they are used up, accepting
// fails at once for every queued connection. The server must wait longer
// after each failure rather than retry in a loop, and serve again as soon
// as descriptors are free.
TEST(Http, AcceptFailuresBackOffWithoutSpinningAndRecover)
{
  const auto dir = std::filesystem::temp_directory_path() / ("brivane-server-fd-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  const ServerProcess p = startServerProgram(
      dir.string(), {"--db-pool", "2", "--max-connections-per-address", "100000", "--log-level", "debug"}, true, [] {
        const rlimit few{64, 64};
        ::setrlimit(RLIMIT_NOFILE, &few);
        return true;
      });
  ASSERT_NE(p.out, nullptr);
  const pid_t pid = p.pid;

  // Every line the server writes, with the process's CPU time when it was read.
  std::mutex mutex;
  std::vector<std::pair<std::string, double>> lines;
  std::thread reader([&] {
    FILE* f = p.out;
    char line[1024];
    while (std::fgets(line, sizeof line, f)) {
      const double cpu = cpuSeconds(pid);
      std::lock_guard lock(mutex);
      lines.emplace_back(line, cpu);
    }
    std::fclose(f);
  });
  auto find = [&](const std::string& text) -> std::optional<std::pair<std::string, double>> {
    std::lock_guard lock(mutex);
    for (const auto& l : lines)
      if (l.first.find(text) != std::string::npos)
        return l;
    return std::nullopt;
  };
  struct Stop {
    pid_t pid;
    std::thread& reader;
    ~Stop()
    {
      // The reader reads the process's CPU time with every line, down to the
      // last ones written on the way out: reap the process only after that,
      // while its /proc entry is still there.
      ::kill(pid, SIGTERM);
      reader.join();
      ::waitpid(pid, nullptr, 0);
    }
  } stop{pid, reader};

  ASSERT_TRUE(waitFor([&] { return find("listening on").has_value(); }));
  unsigned port = 0;
  ASSERT_EQ(std::sscanf(find("listening on")->first.c_str(), "brivane-server listening on https://127.0.0.1:%u/api",
                        &port),
            1);
  const HttpsClient client(static_cast<unsigned short>(port), (dir / "tls" / "ca.pem").string());
  ASSERT_EQ(client.request("GET", "/api/health").status, 200u);

  // Connections that never start their handshake: the kernel completes them
  // whether or not the server can take them.
  net::io_context ioc;
  std::vector<std::unique_ptr<tcp::socket>> held;
  for (int i = 0; i < 100; ++i) {
    held.push_back(std::make_unique<tcp::socket>(ioc));
    held.back()->connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
  }
  ASSERT_TRUE(waitFor([&] { return find("backing off").has_value(); })) << "no accept failure was seen";
  ASSERT_TRUE(waitFor([&] { return find("next try in 1000 ms").has_value(); }))
      << "the pause did not grow to a second";
  // The streak that reached the one-second pause, from its first failure:
  // seven failed tries spread over more than a second of pauses, where a loop
  // retrying at once would have burnt all of that time on the CPU.
  std::size_t failures = 0;
  double cpuUsed = 0;
  {
    std::lock_guard lock(mutex);
    std::size_t last = 0;
    while (lines[last].first.find("next try in 1000 ms") == std::string::npos)
      ++last;
    std::size_t first = last;
    while (lines[first].first.find("backing off") == std::string::npos)
      --first;
    for (std::size_t i = first; i <= last; ++i)
      failures += lines[i].first.find("accept failed") != std::string::npos;
    cpuUsed = lines[last].second - lines[first].second;
  }
  EXPECT_EQ(failures, 8u) << "one failure per pause of 10, 20, 40, ... 640 and 1000 ms";
  EXPECT_LT(cpuUsed, 0.5) << "CPU seconds used while accepting failed";

  held.clear();
  EXPECT_TRUE(waitFor([&] {
    try {
      return client.request("GET", "/api/health").status == 200u;
    } catch (const std::exception&) {
      return false;
    }
  })) << "the server did not serve again once descriptors were free";
  EXPECT_TRUE(find("accepting connections again").has_value());
}
#endif

} // namespace
} // namespace brivane::test
