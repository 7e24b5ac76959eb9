// Requests that overtake each other on one account: a sign-in or a password
// change still hashing while the password changes or the account goes, any
// request of an account deleted under it; and the limits dated in the
// database (failed sign-ins, reset mails) against a clock set wrong or many
// requesting addresses. Each race is made to happen every time by holding
// one request at a named step until the other has finished.
#include "security/crypto.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>

namespace brivane::test {
namespace {
namespace json = boost::json;
using namespace std::chrono_literals;

// Hashing runs on its own pool: two threads let a held request and the one
// overtaking it hash at once on any machine.
TestServer& raceServer()
{
  static TestServer server([](Settings& s) { s.hashThreads = 2; });
  return server;
}

long long sessionsOf(TestServer& server, std::int64_t userId)
{
  long long count = 0;
  const long long uid = userId;
  server.app().db().read([&](soci::session& sql) {
    sql << "SELECT COUNT(*) FROM sessions WHERE user_id = :u", soci::into(count), soci::use(uid);
  });
  return count;
}

HttpResult signIn(TestServer& server, const std::string& email, const std::string& password)
{
  return Api(server).post("/login", {{"email", email}, {"password", password}});
}

// A sign-in checks the password, then writes its session a quarter of a
// second later (longer when it also upgrades the stored hash). A password
// change landing in between must win: the old password opens nothing and
// the new one keeps working.
TEST(Races, PasswordChangedWhileASignInHashesWins)
{
  struct Case {
    const char* name;
    bool weakStoredHash; // made under lower argon2 settings: the sign-in upgrades it
  } cases[] = {{"current hash", false}, {"hash upgraded on sign-in", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The upgrade case needs settings above the floor the weak hash is made with.
    TestServer server([&](Settings& s) {
      s.hashThreads = 2;
      if (c.weakStoredHash)
        s.argon2MemoryMiB = kMinArgon2MemoryMiB + 1;
    });
    const Account a = signUp(server);
    if (c.weakStoredHash) {
      const std::string weak = crypto::hashPassword(a.password, {kMinArgon2MemoryMiB, kMinArgon2Iterations});
      ASSERT_TRUE(crypto::needsRehash(weak, server.app().passwordCost()));
      const long long uid = a.id;
      server.app().db().write([&](soci::session& sql) {
        sql << "UPDATE users SET password_hash = :h WHERE id = :u", soci::use(weak), soci::use(uid);
      });
    }
    StepGate gate(server, "login-checked", "POST", "/api/login");
    auto oldSignIn = std::async(std::launch::async, [&] { return signIn(server, a.email, a.password); });
    ASSERT_TRUE(gate.waitUntilHeld());

    const HttpResult changed = Api(server, a.token).post(
        "/new-password-create", {{"password", "new secret 2"}, {"password_confirmation", "new secret 2"}});
    ASSERT_EQ(changed.status, 200u) << changed.body;
    gate.release();

    const HttpResult late = oldSignIn.get();
    EXPECT_EQ(late.status, 401u) << late.body;
    EXPECT_EQ(sessionsOf(server, a.id), 1) << "only the password change's own sign-in is left";
    EXPECT_EQ(signIn(server, a.email, a.password).status, 401u);
    EXPECT_EQ(signIn(server, a.email, "new secret 2").status, 200u);
  }
}

// The account goes while one of its sign-ins or password changes hashes, or
// a password change overtakes another: the late request is refused as a
// sign-in that no longer holds, never with a server failure, and leaves
// nothing behind.
TEST(Races, RequestHeldWhileHashingAndOvertaken)
{
  TestServer& server = raceServer();
  struct Case {
    const char* name;
    const char* step;
    const char* path;
    bool rightPassword;
    bool overtakenByDeletion; // else by another password change
  } cases[] = {
      {"sign-in, account deleted", "login-checked", "/api/login", true, true},
      {"wrong password, account deleted", "login-checked", "/api/login", false, true},
      {"password change, account deleted", "password-hashed", "/api/new-password-create", true, true},
      {"password change, another change first", "password-hashed", "/api/new-password-create", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Account a = signUp(server);
    // A second sign-in of the account makes the request that overtakes.
    const std::string other(signIn(server, a.email, a.password).json().at("token").as_string());
    StepGate gate(server, c.step, "POST", c.path);
    auto held = std::async(std::launch::async, [&] {
      if (std::string_view(c.path) == "/api/login")
        return signIn(server, a.email, c.rightPassword ? a.password : "wrong password");
      return Api(server, a.token).post("/new-password-create", {{"password", "held secret 3"}});
    });
    ASSERT_TRUE(gate.waitUntilHeld());
    const HttpResult first = c.overtakenByDeletion ? Api(server, other).del("/user")
                                                   : Api(server, other).post("/new-password-create",
                                                                             {{"password", "first secret 4"}});
    ASSERT_EQ(first.status, 200u) << first.body;
    gate.release();

    const HttpResult late = held.get();
    EXPECT_EQ(late.status, 401u) << late.body;
    EXPECT_FALSE(late.message().empty()) << late.body;
    if (c.overtakenByDeletion) {
      EXPECT_EQ(sessionsOf(server, a.id), 0);
    } else {
      EXPECT_EQ(signIn(server, a.email, "held secret 3").status, 401u);
      EXPECT_EQ(signIn(server, a.email, "first secret 4").status, 200u);
    }
  }
}

// Any request of an account deleted after its token was accepted answers
// that the sign-in has ended (or that the record is gone), never 500.
TEST(Races, AccountDeletedAfterTheTokenWasAccepted)
{
  TestServer& server = raceServer();
  struct Case {
    const char* method;
    const char* path;
    std::function<json::object(const Api&)> body;
  } cases[] = {
      {"POST", "/api/clients", [](const Api&) { return clientJson("Acme"); }},
      {"POST", "/api/projects",
       [](const Api& api) { return projectJson("Site", dataId(api.post("/clients", clientJson("Acme")))); }},
      {"POST", "/api/logs",
       [](const Api& api) {
         const std::int64_t client = dataId(api.post("/clients", clientJson("Acme")));
         return logJson(dataId(api.post("/projects", projectJson("Site", client))), 3600, "2026-01-05");
       }},
      {"POST", "/api/feature-suggestion/create",
       [](const Api&) { return json::object{{"title", "Dark mode"}, {"description", "Please add a dark mode."}}; }},
      {"POST", "/api/set-user-fields", [](const Api&) { return json::object{{"language", "tr"}}; }},
      {"GET", "/api/user", nullptr},
      {"GET", "/api/export-data", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    const Account a = signUp(server);
    const Api api(server, a.token);
    const std::string body = c.body ? json::serialize(c.body(api)) : std::string();
    const std::string other(signIn(server, a.email, a.password).json().at("token").as_string());
    StepGate gate(server, "authenticated", c.method, c.path);
    auto held = std::async(std::launch::async, [&] { return api.client().request(c.method, c.path, body, a.token); });
    ASSERT_TRUE(gate.waitUntilHeld());
    ASSERT_EQ(Api(server, other).del("/user").status, 200u);
    gate.release();

    const HttpResult late = held.get();
    EXPECT_TRUE(late.status == 401u || late.status == 404u) << late.status << " " << late.body;
  }
}

// Failed sign-ins dated while the clock ran two hours ahead do not lock the
// account for those two hours once the clock is put back.
TEST(AccountLimits, FailuresDatedAheadOfTheClockAreIgnored)
{
  TestServer server([](Settings& s) { s.loginFailuresPerHour = 3; });
  const Account a = signUp(server);
  server.app().clock().shift(2 * 3600);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(signIn(server, a.email, "wrong password").status, 401u);
  EXPECT_EQ(signIn(server, a.email, a.password).status, 429u) << "the limit holds while the clock is ahead";

  server.app().clock().shift(-2 * 3600);
  const HttpResult r = signIn(server, a.email, a.password);
  EXPECT_EQ(r.status, 200u) << r.body;
  // Failures dated now count as before.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(signIn(server, a.email, "wrong password").status, 401u);
  EXPECT_EQ(signIn(server, a.email, a.password).status, 429u);
}

// Mail to `email` in the queue the instances share, not yet delivered.
long long queuedFor(TestServer& server, const std::string& email)
{
  long long queued = 0;
  server.app().db().read([&](soci::session& sql) {
    sql << "SELECT COUNT(*) FROM mail_queue WHERE recipient = :r", soci::into(queued), soci::use(email);
  });
  return queued;
}

// Reset mails to `email` written to the outbox of `server`.
long long outboxMailsFor(const TestServer& server, const std::string& email)
{
  long long count = 0;
  const auto outbox = std::filesystem::path(server.dataDir()) / "outbox";
  if (!std::filesystem::exists(outbox))
    return 0;
  for (const auto& entry : std::filesystem::directory_iterator(outbox)) {
    std::ifstream in(entry.path());
    std::stringstream ss;
    ss << in.rdbuf();
    if (ss.str().find("To: " + email + "\r\n") != std::string::npos)
      ++count;
  }
  return count;
}

// Many requests from several addresses, spread over two instances sharing
// one database, send an inbox only so many codes an hour. The answers read
// the same as for an address nobody registered, and the last code sent
// stays valid.
TEST(AccountLimits, ResetMailsPerAccountAcrossInstancesAndAddresses)
{
  auto adjust = [](Settings& s) {
    s.trustProxy = true;
    s.resetMailsPerHour = 3;
  };
  TestServer first(adjust);
  TestServer second([&](Settings& s) {
    adjust(s);
    if (s.database.empty()) // PostgreSQL runs share their database already
      s.database = "sqlite:" + (std::filesystem::path(first.dataDir()) / "brivane.sqlite3").string();
  });
  const Account victim = signUp(first);
  const HttpsClient clients[] = {first.client(), second.client()};
  const char* addresses[] = {"198.51.100.1", "198.51.100.2", "198.51.100.3"};
  auto ask = [&](int server, const std::string& email, int from) {
    return clients[server].request("POST", "/api/reset-password", json::serialize(json::object{{"email", email}}),
                                   {}, {{"X-Forwarded-For", addresses[from]}});
  };
  const HttpResult nobody = ask(0, uniqueEmail("nobody"), 0);
  ASSERT_EQ(nobody.status, 200u) << nobody.body;

  // The three mails allowed: two through the second instance, delivered
  // before the last one goes through the first, whose code is then the only
  // one in the first's outbox.
  const int allowedOn[] = {1, 1, 0};
  for (int i = 0; i < 3; ++i) {
    const HttpResult r = ask(allowedOn[i], victim.email, i);
    EXPECT_EQ(r.status, nobody.status);
    EXPECT_EQ(r.body, nobody.body);
    ASSERT_TRUE(waitFor([&] { return queuedFor(first, victim.email) == 0; }));
  }
  const std::string code = resetCodeFromOutbox(first.dataDir(), victim.email); // takes that mail away
  ASSERT_FALSE(code.empty());
  for (int i = 0; i < 30; ++i) {
    const HttpResult r = ask(i % 2, victim.email, i % 3);
    EXPECT_EQ(r.status, nobody.status);
    EXPECT_EQ(r.body, nobody.body);
  }
  // The refused requests queued nothing: the two mails of the second are all there is.
  EXPECT_EQ(queuedFor(first, victim.email), 0);
  EXPECT_EQ(outboxMailsFor(first, victim.email) + outboxMailsFor(second, victim.email), 2);
  // Refused requests did not replace the code the owner was sent last.
  const HttpResult verified =
      Api(first).post("/verify-reset-password", {{"email", victim.email}, {"otp", code}});
  EXPECT_EQ(verified.status, 200u) << verified.body;
}

} // namespace
} // namespace brivane::test
