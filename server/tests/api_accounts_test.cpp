// Accounts over HTTPS: sign-up, sign-in, the user, password change and reset,
// account deletion, rate limits.
#include "test_support.hpp"
#include "api/validation.hpp"

#include <gtest/gtest.h>

namespace brivane::test {
namespace {
namespace json = boost::json;

// Every body goes to the one shared server and is judged by its status and by a fragment of its
// message, so the wording around the fragment may change but the named field may not. Bad input
// gives 422, an address that is already registered gives 409.
TEST(Accounts, RegisterRefusesBadInputNamingTheField)
{
  Api api(TestServer::shared());
  // Registered before the table is built, because the last two cases copy this address. The very
  // last one differs from it only by two spaces in front and one behind, and still has to collide
  // with it.
  const std::string taken = signUp(TestServer::shared()).email;
  struct Case {
    json::object body;
    unsigned status;
    std::string inMessage;
  } cases[] = {
      {{{"email", "not-an-address"}, {"password", "secret1"}}, 422, "valid e-mail address"},
      {{{"password", "secret1"}}, 422, "E-mail address is required"},
      {{{"email", uniqueEmail()}, {"password", "12345"}}, 422, "Password needs at least 6"},
      {{{"email", uniqueEmail()}}, 422, "Password is required"},
      {{{"email", uniqueEmail()}, {"password", "secret1"}, {"password_confirmation", "secret2"}}, 422,
       "passwords do not match"},
      {{{"email", taken}, {"password", "secret1"}}, 409, "already registered"},
      {{{"email", "  " + taken.substr(0, 1) + taken.substr(1) + " "}, {"password", "secret1"}}, 409,
       "already registered"},
  };
  for (const Case& c : cases) {
    const HttpResult r = api.post("/register", c.body);
    EXPECT_EQ(r.status, c.status) << json::serialize(c.body) << " -> " << r.body;
    EXPECT_NE(r.message().find(c.inMessage), std::string::npos) << r.body;
  }
}

// Follows one address from free to registered to signed in. The "result" of /check-email means
// "already registered", so it has to turn from false to true across the /register call.
TEST(Accounts, RegisterCheckEmailLoginAndUser)
{
  TestServer& server = TestServer::shared();
  Api api(server);
  const std::string email = uniqueEmail("Mixed");
  EXPECT_EQ(api.post("/check-email", {{"email", email}}).json().at("result"), false);

  // The empty name is accepted as input and comes back from /user/ as null, which is checked at
  // the end.
  HttpResult r = api.post("/register", {{"email", email}, {"password", "secret1"},
                                        {"password_confirmation", "secret1"}, {"name", ""}});
  ASSERT_EQ(r.status, 200u) << r.body;
  EXPECT_EQ(r.json().at("result"), true);
  EXPECT_EQ(r.headers.at("content-type"), "application/json; charset=utf-8");
  EXPECT_EQ(api.post("/check-email", {{"email", email}}).json().at("result"), true);

  r = api.post("/login", {{"email", email}, {"password", "secret1"}, {"remember_me", true}});
  // ASSERT rather than EXPECT: the token read next is only there in a 200 answer.
  ASSERT_EQ(r.status, 200u) << r.body;
  const std::string token(r.json().at("token").as_string());
  // At 6 bits a character, as in unpadded base64, 42 characters carry only 252 bits, so 256 bits
  // need at least 43.
  EXPECT_GE(token.size(), 43u); // 256 bits

  r = Api(server, token).get("/user/");
  ASSERT_EQ(r.status, 200u) << r.body;
  const json::object user = r.json().at("data").as_object();
  EXPECT_TRUE(user.at("id").is_int64());
  // The account holds the normalised address, so comparing with the address as it was typed could
  // fail.
  EXPECT_EQ(user.at("email"), json::value(normaliseEmail(email)));
  EXPECT_EQ(user.at("language"), "en");
  EXPECT_TRUE(user.at("name").is_null());
  // Without the trailing slash too.
  EXPECT_EQ(Api(server, token).get("/user").status, 200u);
}

TEST(Accounts, LoginRefusalsReadTheSame)
{
  TestServer& server = TestServer::shared();
  const Account a = signUp(server);
  Api api(server);
  const HttpResult wrongPassword = api.post("/login", {{"email", a.email}, {"password", "wrong-password"}});
  const HttpResult unknownUser = api.post("/login", {{"email", uniqueEmail()}, {"password", a.password}});
  EXPECT_EQ(wrongPassword.status, 401u);
  EXPECT_EQ(unknownUser.status, 401u);
  // The whole bodies are compared, so anything that varies per request or per reason, added to
  // this error, breaks the test.
  EXPECT_EQ(wrongPassword.body, unknownUser.body); // says nothing about which one was wrong
  EXPECT_FALSE(wrongPassword.message().empty());
  // A missing password is incomplete input, answered 422, and not a failed sign-in with 401.
  EXPECT_EQ(api.post("/login", {{"email", a.email}}).status, 422u);
}

// The token has to be checked before the body. The "{}" sent here is itself invalid for
// /api/set-user-fields, which answers it with 422 when signed in, so a 401 shows that the missing
// or unknown token was noticed first.
TEST(Accounts, TokenIsRequiredAndChecked)
{
  TestServer& server = TestServer::shared();
  const HttpsClient client = server.client();
  const std::pair<const char*, const char*> endpoints[] = {
      {"GET", "/api/user/"},         {"GET", "/api/projects/"},   {"GET", "/api/clients/"},
      {"GET", "/api/transactions/"}, {"GET", "/api/logs/"},       {"GET", "/api/export-data"},
      {"POST", "/api/clients"},      {"DELETE", "/api/user"},     {"GET", "/api/feature-suggestion/list/"},
      {"POST", "/api/set-user-fields"}, {"POST", "/api/new-password-create"}};
  for (const auto& [method, path] : endpoints) {
    for (const std::string token : {"", "not-a-real-token"}) {
      const HttpResult r = client.request(method, path, "{}", token);
      EXPECT_EQ(r.status, 401u) << method << " " << path;
      EXPECT_FALSE(r.message().empty());
    }
  }
  // The scheme must be Bearer.
  const Account a = signUp(server);
  // The token is a genuine one, which leaves the scheme as the only reason for a refusal. The
  // token argument stays empty and the header is passed by hand instead.
  EXPECT_EQ(client.request("GET", "/api/user/", {}, {}, {{"Authorization", "Basic " + a.token}}).status, 401u);
}

TEST(Accounts, SetUserFieldsChangesTheLanguage)
{
  TestServer& server = TestServer::shared();
  const Account a = signUp(server);
  Api api(server, a.token);
  HttpResult r = api.post("/set-user-fields", {{"fields", json::array{{{"key", "language"}, {"value", "tr"}}}}});
  ASSERT_EQ(r.status, 200u) << r.body;
  EXPECT_EQ(r.json().at("result"), true);
  EXPECT_EQ(api.get("/user/").json().at("data").at("language"), "tr");

  // In order: a value that is no language code, a key that may not be set this way, "fields" that
  // is not an array, and no "fields" at all.
  for (const json::object& bad : {
           json::object{{"fields", json::array{{{"key", "language"}, {"value", "<script>"}}}}},
           json::object{{"fields", json::array{{{"key", "email"}, {"value", "x@y.z"}}}}},
           json::object{{"fields", "language"}},
           json::object{},
       }) {
    r = api.post("/set-user-fields", bad);
    EXPECT_EQ(r.status, 422u) << json::serialize(bad);
    EXPECT_FALSE(r.message().empty());
  }
  // Still the value from the accepted call, so none of the refused bodies changed it.
  EXPECT_EQ(api.get("/user/").json().at("data").at("language"), "tr");
}

// The account has two sessions here, the one from signing up and a second from /login. Changing
// the password ends both, including the one that asked for the change, and the answer carries the
// token that replaces them.
TEST(Accounts, NewPasswordEndsOtherSessions)
{
  TestServer& server = TestServer::shared();
  const Account a = signUp(server);
  Api anon(server);
  const std::string second(anon.post("/login", {{"email", a.email}, {"password", a.password}}).json().at("token").as_string());

  Api api(server, a.token);
  // Five characters, one below the minimum of six. The confirmation matches, so only the length
  // can be at fault; the next call has it the other way round.
  EXPECT_EQ(api.post("/new-password-create", {{"password", "short"}, {"password_confirmation", "short"}}).status, 422u);
  EXPECT_EQ(api.post("/new-password-create", {{"password", "new secret"}, {"password_confirmation", "other"}}).status,
            422u);
  // Sent with the same token as the two refused calls, which therefore must not have ended the
  // session.
  HttpResult r = api.post("/new-password-create", {{"password", "new secret"}, {"password_confirmation", "new secret"}});
  ASSERT_EQ(r.status, 200u) << r.body;
  const std::string fresh(r.json().at("token").as_string());

  EXPECT_EQ(Api(server, a.token).get("/user/").status, 401u);
  EXPECT_EQ(Api(server, second).get("/user/").status, 401u);
  EXPECT_EQ(Api(server, fresh).get("/user/").status, 200u);
  EXPECT_EQ(anon.post("/login", {{"email", a.email}, {"password", a.password}}).status, 401u);
  EXPECT_EQ(anon.post("/login", {{"email", a.email}, {"password", "new secret"}}).status, 200u);
}

TEST(Accounts, PasswordResetThroughTheOutbox)
{
  TestServer& server = TestServer::shared();
  const Account a = signUp(server);
  Api anon(server);

  // Unknown addresses get the same answer and no mail.
  const std::string stranger = uniqueEmail("stranger");
  HttpResult r = anon.post("/reset-password", {{"email", stranger}});
  ASSERT_EQ(r.status, 200u);
  EXPECT_EQ(mailFor(server, stranger), 0);
  // Kept so that the answer for a registered address can be compared with it: the two must not
  // differ.
  const std::string generic = r.message();

  r = anon.post("/reset-password", {{"email", a.email}});
  ASSERT_EQ(r.status, 200u) << r.body;
  EXPECT_EQ(r.message(), generic);
  const std::string code = resetCodeFromOutbox(server.dataDir(), a.email);
  ASSERT_EQ(code.size(), 6u);

  // Guaranteed to differ from the real code, even when that code happens to be 000000.
  const std::string wrong = code == "000000" ? "111111" : "000000";
  r = anon.post("/verify-reset-password", {{"email", a.email}, {"otp", wrong}});
  EXPECT_EQ(r.status, 422u);
  EXPECT_FALSE(r.message().empty());

  // One wrong try before this must not have used up the code.
  r = anon.post("/verify-reset-password", {{"email", a.email}, {"otp", code}});
  ASSERT_EQ(r.status, 200u) << r.body;
  // The code is exchanged for an ordinary session token, which reads /user/ and sets a new
  // password without the old one being asked for.
  const std::string token(r.json().at("token").as_string());
  Api api(server, token);
  EXPECT_EQ(api.get("/user/").json().at("data").at("id"), a.id);
  EXPECT_EQ(api.post("/new-password-create", {{"password", "after reset"}, {"password_confirmation", "after reset"}}).status,
            200u);
  EXPECT_EQ(anon.post("/login", {{"email", a.email}, {"password", "after reset"}}).status, 200u);

  // Single use.
  EXPECT_EQ(anon.post("/verify-reset-password", {{"email", a.email}, {"otp", code}}).status, 422u);
}

// A wrong code and a dead code both answer 422, so the proof lies in the last call: after five
// wrong tries even the right code is refused.
TEST(Accounts, ResetCodeDiesAfterFiveWrongTries)
{
  TestServer& server = TestServer::shared();
  const Account a = signUp(server);
  Api anon(server);
  ASSERT_EQ(anon.post("/reset-password", {{"email", a.email}}).status, 200u);
  const std::string code = resetCodeFromOutbox(server.dataDir(), a.email);
  ASSERT_EQ(code.size(), 6u);
  const std::string wrong = code == "000000" ? "111111" : "000000";
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(anon.post("/verify-reset-password", {{"email", a.email}, {"otp", wrong}}).status, 422u);
  EXPECT_EQ(anon.post("/verify-reset-password", {{"email", a.email}, {"otp", code}}).status, 422u);
}

TEST(Accounts, ResetCodeExpires)
{
  TestServer& server = TestServer::shared();
  const Account a = signUp(server);
  Api anon(server);
  ASSERT_EQ(anon.post("/reset-password", {{"email", a.email}}).status, 200u);
  const std::string code = resetCodeFromOutbox(server.dataDir(), a.email);
  // Ten minutes pass.
  const long long id = a.id;
  // Moves the expiry back instead of waiting. With a life of 600 seconds, a code made at second
  // 1000 expires at 1600; taking off 601 leaves 999, already past.
  server.app().db().write([&](soci::session& sql) {
    sql << "UPDATE password_resets SET expires_at = expires_at - 601 WHERE user_id = :u", soci::use(id);
  });
  EXPECT_EQ(anon.post("/verify-reset-password", {{"email", a.email}, {"otp", code}}).status, 422u);
}

// Creates records in dependency order, since the project needs the client's id and the transaction
// and log need the project's. Each table counted below then had a row to lose.
TEST(Accounts, DeleteAccountRemovesEverything)
{
  TestServer& server = TestServer::shared();
  const Account a = signUp(server);
  Api api(server, a.token);
  const auto clientId = dataId(api.post("/clients", clientJson("Gone Ltd")));
  const auto projectId = dataId(api.post("/projects", projectJson("Gone", clientId)));
  dataId(api.post("/transactions", transactionJson(10, 1, projectId, "2024-1-2")));
  dataId(api.post("/logs", logJson(projectId, 60, "2024-1-2")));
  ASSERT_EQ(api.post("/feature-suggestion/create", {{"title", "Dark mode"}, {"description", "Please add a dark mode."}}).status,
            200u);

  HttpResult r = api.del("/user");
  ASSERT_EQ(r.status, 200u) << r.body;
  EXPECT_EQ(r.json().at("result"), true);
  EXPECT_EQ(api.get("/user/").status, 401u);

  long long left = 0;
  const long long uid = a.id;
  // Counted in the database itself, because the account's token no longer opens the API.
  server.app().db().read([&](soci::session& sql) {
    for (const char* table : {"clients", "projects", "transactions", "logs", "sessions", "feature_suggestions"}) {
      long long n = 0;
      // SQL cannot bind a table name as a parameter, so it is joined in from the fixed list above;
      // the user id is bound.
      sql << std::string("SELECT COUNT(*) FROM ") + table + " WHERE user_id = :u", soci::into(n), soci::use(uid);
      left += n;
    }
  });
  EXPECT_EQ(left, 0);
  // The address is free again.
  EXPECT_EQ(Api(server).post("/check-email", {{"email", a.email}}).json().at("result"), false);
}

// Runs a server of its own, so that the low limit and the used-up counts do not reach tests on the
// shared one.
TEST(Accounts, RateLimitsPerAddress)
{
  TestServer server([](Settings& s) { s.authRateLimit = 3; });
  Api api(server);
  for (const char* path : {"/login", "/check-email", "/reset-password", "/verify-reset-password"}) {
    // One body with the fields of all four endpoints, so the same request can be sent to each.
    const json::object body{{"email", "nobody@example.com"}, {"password", "whatever"}, {"otp", "123456"}};
    // These three may be refused for their content, just not with 429. The count is kept per
    // endpoint: with a common one, the fourth request overall, the first to /check-email, would
    // already fail here.
    for (int i = 0; i < 3; ++i)
      EXPECT_NE(api.post(path, body).status, 429u) << path;
    const HttpResult r = api.post(path, body);
    EXPECT_EQ(r.status, 429u) << path;
    EXPECT_FALSE(r.headers.count("retry-after") == 0);
    EXPECT_FALSE(r.message().empty());
  }
  // Other endpoints are not limited.
  EXPECT_EQ(api.get("/currencies/").status, 200u);
}

} // namespace
} // namespace brivane::test
