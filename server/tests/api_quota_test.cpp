// Quotas per account: the server's defaults, the account_quotas overrides,
// what is refused with which status, and the bounds on what one account can
// make others read (the suggestion list) or the database keep (exports).
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace brivane::test {
namespace {
namespace json = boost::json;

// Starts from the usual client and replaces the value of its private_note field, leaving the
// others alone. It relies on clientJson providing that field: without it the loop matches nothing
// and the note is silently dropped.
json::object clientWithNote(const std::string& name, const std::string& note)
{
  json::object c = clientJson(name);
  // Has to iterate by reference, or the new note would go into a copy.
  for (json::value& pair : c.at("fields").as_array())
    if (pair.at("key") == "private_note")
      pair.as_object()["value"] = note;
  return c;
}

// The number makes each suggestion distinct. With i = 1 the title has 6 characters and the
// description 28, both within the accepted lengths, so a refusal in these tests comes from a
// quota.
json::object suggestionJson(int i)
{
  return {{"title", "Idea " + std::to_string(i)}, {"description", "A description long enough #" + std::to_string(i)}};
}

// One account's override of one quota (a column of account_quotas).
void setQuota(TestServer& server, std::int64_t userId, const std::string& column, long long value)
{
  server.app().db().write([&](soci::session& sql) {
    const long long uid = userId;
    // The old row goes first, so an account has one override at a time: setting a second column
    // drops the first, and the columns not named in the INSERT fall back to their default.
    // ServerDefaultsApplyAndAnOverrideRaisesThem depends on this.
    sql << "DELETE FROM account_quotas WHERE user_id = :u", soci::use(uid);
    // SQL can bind values but not column names, so the column is joined into the text. Callers
    // have to pass a literal name of an existing column.
    sql << "INSERT INTO account_quotas (user_id, " + column + ") VALUES (:u, :v)", soci::use(uid), soci::use(value);
  });
}

// Counts straight in the database and not through the API, so that a row left behind by a refused
// write would show. The table must have a user_id column.
long long rowsOf(TestServer& server, const std::string& table, std::int64_t userId)
{
  long long n = 0;
  const long long uid = userId;
  server.app().db().read(
      [&](soci::session& sql) { sql << "SELECT COUNT(*) FROM " + table + " WHERE user_id = :u", soci::into(n), soci::use(uid); });
  return n;
}

// An account with one client and one project.
struct Fixture {
  Account account;
  std::int64_t clientId = 0, projectId = 0;
};
// The client comes first because the project refers to its id. Both rows count towards the quotas,
// which the limits in the tests below have to include.
Fixture fixture(TestServer& server)
{
  Fixture f{signUp(server, "quota"), 0, 0};
  const Api api(server, f.account.token);
  f.clientId = dataId(api.post("/clients", clientJson("Fixture")));
  f.projectId = dataId(api.post("/projects", projectJson("Fixture", f.clientId)));
  return f;
}

TEST(Quotas, EachQuotaRefusesTheFirstWriteBeyondItAndStoresNothing)
{
  TestServer& server = TestServer::shared();
  using Attempt = HttpResult (*)(const Api&, const Fixture&, int);
  // Each case makes the same write again and again until its quota refuses it. The attempts are
  // lambdas without captures, as only those convert to the plain function pointer in Attempt.
  struct Case {
    const char* column;     // of account_quotas
    long long limit;
    Attempt attempt;        // the i-th write, i = 0, 1, ...
    // This is the limit less what the fixture already holds. For clients the limit is 3 and one
    // exists, so 2 pass; for transactions it is 2 and none exist, so again 2 pass.
    int allowed;            // writes that pass before the refusal
    // 413 where the account holds or sends too much, 429 where only time has to pass.
    unsigned status;        // of the refusal
    const char* table;      // where the attempts store their row
    std::string inMessage;  // the limit as the message names it
  } cases[] = {
      {"clients", 3, [](const Api& a, const Fixture&, int i) { return a.post("/clients", clientJson("C" + std::to_string(i))); },
       2, 413, "clients", "3"},
      {"projects", 3,
       [](const Api& a, const Fixture& f, int i) {
         return a.post("/projects", projectJson("P" + std::to_string(i), f.clientId));
       },
       2, 413, "projects", "3"},
      {"transactions", 2,
       [](const Api& a, const Fixture& f, int) {
         return a.post("/transactions", transactionJson(10, 1, f.projectId, "2024-1-1"));
       },
       2, 413, "transactions", "2"},
      {"logs", 2, [](const Api& a, const Fixture& f, int) { return a.post("/logs", logJson(f.projectId, 60, "2024-1-1")); },
       2, 413, "logs", "2"},
      {"suggestions", 2, [](const Api& a, const Fixture&, int i) { return a.post("/feature-suggestion/create", suggestionJson(i)); },
       2, 413, "feature_suggestions", "2"},
      {"suggestions_per_day", 2,
       [](const Api& a, const Fixture&, int i) { return a.post("/feature-suggestion/create", suggestionJson(i)); }, 2, 429,
       "feature_suggestions", "2"},
      // 19 and 20 characters fit a limit of 20; 21 do not.
      {"note_chars", 20,
       [](const Api& a, const Fixture&, int i) {
         // i runs from 0 to 2, giving notes of 19, 20 and 21 characters, so the limit itself is
         // shown to be allowed.
         return a.post("/clients", clientWithNote("Noted", std::string(19 + i, 'n')));
       },
       2, 413, "clients", "20"},
      {"text_chars", 20,
       [](const Api& a, const Fixture&, int i) { return a.post("/clients", clientJson(std::string(19 + i, 'a'))); }, 2,
       413, "clients", "20"},
      // Each client with a 2000-character note takes a little over 2 KB.
      {"storage_bytes", 5000,
       [](const Api& a, const Fixture&, int i) {
         // Two such clients hold a little over 4000 bytes and stay below 5000. The third would
         // bring the account above 6000 and is the one refused.
         return a.post("/clients", clientWithNote("Big " + std::to_string(i), std::string(2000, 'x')));
       },
       2, 413, "clients", "5 KB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    // A new account for each case, so rows written under one quota do not count in the next. The
    // fixture is built before the quota is set and is therefore not held to it.
    const Fixture f = fixture(server);
    setQuota(server, f.account.id, c.column, c.limit);
    const Api api(server, f.account.token);
    for (int i = 0; i < c.allowed; ++i) {
      const HttpResult ok = c.attempt(api, f, i);
      EXPECT_LT(ok.status, 300u) << i << ": " << ok.body;
    }
    // Counted after the writes that passed and just before the one to be refused, so the
    // comparison below concerns that single write.
    const long long before = rowsOf(server, c.table, f.account.id);
    const HttpResult refused = c.attempt(api, f, c.allowed);
    EXPECT_EQ(refused.status, c.status) << refused.body;
    EXPECT_NE(refused.message().find(c.inMessage), std::string::npos) << refused.body;
    // Retry-After belongs to the 429 alone: waiting does not help an account that is full.
    EXPECT_EQ(refused.headers.count("retry-after"), c.status == 429 ? 1u : 0u);
    // A refusal found after the row was written takes it back.
    EXPECT_EQ(rowsOf(server, c.table, f.account.id), before);

    // An account without an override keeps the server's (generous) default.
    const Fixture other = fixture(server);
    const Api otherApi(server, other.account.token);
    // Runs one step further than the loop above, so the very write that was refused there must
    // pass here.
    for (int i = 0; i <= c.allowed; ++i) {
      const HttpResult ok = c.attempt(otherApi, other, i);
      EXPECT_LT(ok.status, 300u) << "other account, " << i << ": " << ok.body;
    }
  }
}

TEST(Quotas, UpdatesAreHeldToTheTextQuotasToo)
{
  TestServer& server = TestServer::shared();
  const Fixture f = fixture(server);
  // Set after the fixture's client exists, so only the updates below are measured against it. Six
  // characters are refused and five accepted, which makes the limit inclusive.
  setQuota(server, f.account.id, "note_chars", 5);
  const Api api(server, f.account.token);
  const HttpResult r = api.put("/clients/" + std::to_string(f.clientId), clientWithNote("Fixture", "123456"));
  EXPECT_EQ(r.status, 413u) << r.body;
  EXPECT_EQ(api.put("/clients/" + std::to_string(f.clientId), clientWithNote("Fixture", "12345")).status, 200u);
}

TEST(Quotas, ServerDefaultsApplyAndAnOverrideRaisesThem)
{
  // The default is lowered on a server of its own, since the shared one has to keep its generous
  // limits for the other tests.
  TestServer server([](Settings& s) { s.quotas.clients = 1; });
  const Account a = signUp(server);
  const Api api(server, a.token);
  ASSERT_EQ(api.post("/clients", clientJson("One")).status, 200u);
  const HttpResult refused = api.post("/clients", clientJson("Two"));
  EXPECT_EQ(refused.status, 413u) << refused.body;
  // The account holds one client, so the override of 2 lets exactly one more in: "Two" now passes
  // and "Three" is refused.
  setQuota(server, a.id, "clients", 2);
  EXPECT_EQ(api.post("/clients", clientJson("Two")).status, 200u);
  EXPECT_EQ(api.post("/clients", clientJson("Three")).status, 413u);
  // A NULL column of the override keeps the default of the server.
  setQuota(server, a.id, "projects", 5);
  // Setting the projects column replaced the row that held clients = 2. The default of 1 applies
  // again, and the account with its two clients is over it.
  EXPECT_EQ(api.post("/clients", clientJson("Three")).status, 413u);
}

TEST(Quotas, RefusalsSpeakTheUsersLanguage)
{
  TestServer& server = TestServer::shared();
  const Fixture f = fixture(server);
  // The fixture's own client already fills a limit of 1, so the next one is refused.
  setQuota(server, f.account.id, "clients", 1);
  const Api api(server, f.account.token);
  // Here the language is a field saved with the user. It must be stored before the refusal, hence
  // the ASSERT.
  ASSERT_EQ(api.post("/set-user-fields", {{"fields", json::array{{{"key", "language"}, {"value", "tr"}}}}}).status, 200u);
  const HttpResult r = api.post("/clients", clientJson("Two"));
  EXPECT_EQ(r.status, 413u);
  // Comparing the full sentence also checks that the limit of 1 is filled in.
  EXPECT_EQ(r.message(), "Bu hesap 1 müşteri sınırına ulaştı. Yenisini eklemeden önce lütfen bazılarını silin.");
}

// Reads the total the server keeps in the user's row. It gives -1 when that total is NULL, which
// no real size equals, so a check against a fresh count then fails instead of passing by accident.
long long storedBytes(TestServer& server, std::int64_t userId)
{
  long long n = -1;
  // SOCI throws when a NULL is read into a variable without an indicator, and NULL is a legal
  // value of this column.
  soci::indicator ind = soci::i_null;
  const long long uid = userId;
  server.app().db().read(
      [&](soci::session& sql) { sql << "SELECT stored_bytes FROM users WHERE id = :u", soci::into(n, ind), soci::use(uid); });
  return ind == soci::i_ok ? n : -1;
}

// Adds up the account's storage from its rows, giving the value that the running total must match.
long long countedAfresh(TestServer& server, std::int64_t userId)
{
  return server.app().db().read(
      [&](soci::session& sql) { return db::quotas::storageUsed(sql, userId); });
}

TEST(Quotas, TheRunningStorageTotalFollowsEveryWriteAndCascade)
{
  TestServer& server = TestServer::shared();
  const Fixture f = fixture(server);
  const Api api(server, f.account.token);
  const std::int64_t uid = f.account.id;
  // Compares the running total with a fresh count after each step. A write that forgets to adjust
  // the total is thus reported at that step and not at the end.
  auto check = [&](const char* after) { EXPECT_EQ(storedBytes(server, uid), countedAfresh(server, uid)) << after; };
  check("the fixture");

  const auto client = dataId(api.post("/clients", clientWithNote("Second", std::string(300, 'n'))));
  const auto project = dataId(api.post("/projects", projectJson("Second", client)));
  // Has no client, so it is deleted on its own further down and shows the cascade that starts at a
  // project.
  const auto loose = dataId(api.post("/projects", projectJson("Loose", nullptr)));
  // The "ü" takes two bytes in UTF-8 and so does the "ğ" in the log below. A running total that
  // counted characters where the fresh count takes bytes would drift here.
  const auto tx = dataId(api.post("/transactions", transactionJson(5, 1, project, "2024-1-2", "Invoice ü")));
  dataId(api.post("/transactions", transactionJson(6, 1, loose, "2024-1-3")));
  const auto log = dataId(api.post("/logs", logJson(project, 60, "2024-1-2", "Work ğ")));
  dataId(api.post("/logs", logJson(loose, 60, "2024-1-2")));
  ASSERT_EQ(api.post("/feature-suggestion/create", suggestionJson(1)).status, 200u);
  check("creates of every kind");

  // The note goes from 300 to 900 characters and then down to 5, so the total has to follow the
  // difference in both directions. Adding the new size without taking off the old one would fail.
  ASSERT_EQ(api.put("/clients/" + std::to_string(client), clientWithNote("Second", std::string(900, 'm'))).status, 200u);
  check("an update that grows");
  ASSERT_EQ(api.put("/clients/" + std::to_string(client), clientWithNote("Second", "short")).status, 200u);
  check("an update that shrinks");
  ASSERT_EQ(api.put("/logs/" + std::to_string(log), logJson(project, 90, "2024-1-5", "Longer title")).status, 200u);
  check("a log update");

  ASSERT_EQ(api.del("/transactions/" + std::to_string(tx)).status, 200u);
  check("a transaction deleted");
  // This project still has one transaction and one log. Their bytes must leave the total although
  // no request names them.
  ASSERT_EQ(api.del("/projects/" + std::to_string(loose)).status, 200u);
  check("a project deleted with its transaction and log");
  ASSERT_EQ(api.del("/clients/" + std::to_string(client)).status, 200u);
  check("a client deleted with its project, transaction and log");

  // An unknown total (an operator's reset) is counted afresh at the next write.
  server.app().db().write([&](soci::session& sql) {
    const long long u = uid;
    // In SQL, NULL plus a number is still NULL, so adjusting the total in place would leave it
    // unknown. The create below passes the check only if the total is counted anew.
    sql << "UPDATE users SET stored_bytes = NULL WHERE id = :u", soci::use(u);
  });
  ASSERT_EQ(api.post("/clients", clientJson("Third")).status, 200u);
  check("a reset total");
}

TEST(Quotas, OverTheBudgetOnlyWritesThatAddAreRefused)
{
  TestServer& server = TestServer::shared();
  const Fixture f = fixture(server);
  const Api api(server, f.account.token);
  // The client is stored while the default budget still applies, as the lower one set next would
  // refuse it.
  const auto big = dataId(api.post("/clients", clientWithNote("Big", std::string(3000, 'x'))));
  // The budget lowered below what the account holds.
  setQuota(server, f.account.id, "storage_bytes", 2000);
  // The account is already above 2000 bytes, so even a small client is refused.
  EXPECT_EQ(api.post("/clients", clientJson("More")).status, 413u);
  // One character more than the 3000 stored is enough for a refusal. The update to 2500 further
  // down passes although it is still above the budget, since what counts is whether the write
  // adds.
  EXPECT_EQ(api.put("/clients/" + std::to_string(big), clientWithNote("Big", std::string(3001, 'x'))).status, 413u);
  // Shrinking is fine, and deleting makes room again.
  EXPECT_EQ(api.put("/clients/" + std::to_string(big), clientWithNote("Big", std::string(2500, 'x'))).status, 200u);
  EXPECT_EQ(api.del("/clients/" + std::to_string(big)).status, 200u);
  // With the big client gone only the small fixture is left, well below 2000 bytes, so the create
  // refused earlier now fits.
  EXPECT_EQ(api.post("/clients", clientJson("More")).status, 200u);
}

// ---------------------------------------------------------------- exports

std::string exportPath(const Api& api)
{
  // Asks for a new export on every call and returns its path without scheme and host. The check is
  // an EXPECT because the ASSERT macros can only be used in functions that return void.
  const HttpResult r = api.get("/export-data");
  EXPECT_EQ(r.status, 200u) << r.body;
  const std::string url(r.json().at("export_data_url").as_string());
  return url.substr(url.find("/api/"));
}

TEST(Quotas, OnlyTheNewestExportsAreKeptAndADownloadEndsItsCopy)
{
  // Two kept exports make the third create the one that pushes out the oldest, and a sweep every
  // second keeps the wait at the end short.
  TestServer server([](Settings& s) {
    s.quotas.exportsKept = 2;
    s.exportSweepSeconds = 1;
  });
  const Account a = signUp(server);
  const Api api(server, a.token);
  const HttpsClient c = server.client();
  // Declarations in one statement are initialised from left to right, so the names match the order
  // in which the exports were made.
  const std::string first = exportPath(api), second = exportPath(api), third = exportPath(api);
  EXPECT_EQ(rowsOf(server, "exports", a.id), 2);
  EXPECT_EQ(c.request("GET", first).status, 404u); // ended by the third
  EXPECT_EQ(c.request("GET", second).status, 200u);
  EXPECT_EQ(c.request("GET", second).status, 404u); // downloaded once: gone
  EXPECT_EQ(c.request("GET", third).status, 200u);
  // Both remaining exports have been downloaded, so no rows are left, neither for the data nor for
  // the address.
  EXPECT_EQ(rowsOf(server, "exports", a.id), 0);

  // One nobody downloads is deleted once its time is up, with no request needed.
  (void)exportPath(api);
  ASSERT_EQ(rowsOf(server, "exports", a.id), 1);
  // Sets the expiry to a moment long past, so the test need not wait for the real one.
  server.app().db().write([&](soci::session& sql) {
    const long long uid = a.id;
    sql << "UPDATE exports SET expires_at = 1 WHERE user_id = :u", soci::use(uid);
  });
  // Only the database is polled here. No HTTP request is made, so the row can only disappear
  // through the server's own sweep.
  EXPECT_TRUE(waitFor([&] { return rowsOf(server, "exports", a.id) == 0; }));
}

// ---------------------------------------------------------------- suggestion list

TEST(Quotas, TheSuggestionListIsCappedInTotalAndPerAuthor)
{
  // Each case makes one bound tight and the other too wide to matter: 3 per author with 1000 in
  // total, then 50 per author with 2 in total. Only seven suggestions exist, so the bound under
  // test is the one that cuts.
  struct Case {
    const char* name;
    unsigned perAuthor, limit;
  } cases[] = {{"per author", 3, 1000}, {"in total", 50, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A new server for each case, so that the list holds nothing but the suggestions made here.
    TestServer server([&](Settings& s) {
      s.suggestionsListedPerAuthor = k.perAuthor;
      s.suggestionListLimit = k.limit;
    });
    const Account prolific = signUp(server, "prolific"), voter = signUp(server, "voter"), reader = signUp(server, "reader");
    const Api p(server, prolific.token), v(server, voter.token);
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 6; ++i)
      ids.push_back(p.post("/feature-suggestion/create", suggestionJson(i)).json().at("data").at("id").as_int64());
    ASSERT_EQ(v.post("/feature-suggestion/create", suggestionJson(9)).status, 200u);
    // The vote goes to the oldest suggestion, which would come last by age alone. Its place in the
    // list therefore shows that votes count before newness.
    ASSERT_EQ(v.post("/feature-suggestion/vote", {{"feature_suggestion_id", ids.front()}}).status, 200u);

    const HttpResult r = Api(server, reader.token).get("/feature-suggestion/list/");
    ASSERT_EQ(r.status, 200u);
    // Kept in a variable because list below is a reference into it.
    const json::value answer = r.json();
    const json::array& list = answer.at("data").as_array();
    EXPECT_LE(list.size(), k.limit);
    std::map<std::int64_t, unsigned> perAuthor;
    std::set<std::int64_t> listed;
    // Starting at the largest value lets the first entry pass the order check, whatever its count
    // and id.
    std::int64_t lastCount = INT64_MAX, lastId = INT64_MAX;
    for (const json::value& s : list) {
      // The shape the desktop client reads, unchanged.
      for (const char* key : {"id", "user", "title", "description", "count", "isVoted"})
        EXPECT_TRUE(s.as_object().contains(key)) << key;
      // A map entry starts at 0, so the increment gives the number seen so far and the check fails
      // at the first entry above the cap.
      EXPECT_LE(++perAuthor[s.at("user").at("id").as_int64()], k.perAuthor);
      const std::int64_t count = s.at("count").as_int64(), id = s.at("id").as_int64();
      // The comparison is strict: with equal counts the id must fall, so a suggestion listed twice
      // in a row would fail too.
      EXPECT_TRUE(count < lastCount || (count == lastCount && id < lastId)) << "most votes first, then newest";
      lastCount = count;
      lastId = id;
      listed.insert(id);
    }
    if (k.perAuthor == 3) {
      // The voted one leads; among the rest the newest come first.
      EXPECT_TRUE(listed.count(ids.front()));
      // Of the six suggestions by this author three remain: the voted one and the two newest,
      // ids[5] and ids[4]. The second oldest, ids[1], has neither votes nor age in its favour.
      EXPECT_EQ(perAuthor[prolific.id], 3u);
      EXPECT_TRUE(listed.count(ids[5]) && listed.count(ids[4]));
      EXPECT_FALSE(listed.count(ids[1]));
    } else {
      // All seven suggestions are within the cap per author, so the total limit alone brings the
      // list down to exactly two.
      EXPECT_EQ(list.size(), 2u);
    }
  }
}

} // namespace
} // namespace brivane::test
