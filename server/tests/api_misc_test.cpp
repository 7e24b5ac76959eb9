// The protocol around the records: addresses, refusals of malformed
// requests, limits, reference data, suggestions, exports, start and stop.
#include "server_process.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <cstdio>
#include <future>
#include <tuple>
#include <sys/wait.h>
#include <unistd.h>

namespace brivane::test {
namespace {
namespace json = boost::json;

// Runs servers in the test process and checks, through an HTTPS client, the status, message and
// body of their answers. Most tests use the one shared server and sign up accounts of their own,
// so records of one test stay out of another's; tests that change settings or stop the server
// build a separate instance. The Exports tests follow a fixed path: create records, ask for an
// export, then fetch the address that download() leaves in url. The last test, built only with
// BRIVANE_SERVER_BINARY defined, runs the program as a separate process instead.
TEST(Protocol, UnknownAddressesAndMethods)
{
  const HttpsClient c = TestServer::shared().client();
  // The near misses matter most: a known address with one segment too many, and "/apix/configs",
  // which shares its first letters with "/api/" but lies outside it.
  for (const char* path : {"/api/nothing", "/api/projects/1/extra", "/nothing", "/", "/apix/configs"}) {
    const HttpResult r = c.request("GET", path);
    EXPECT_EQ(r.status, 404u) << path;
    EXPECT_FALSE(r.message().empty()) << path;
  }
  // The address exists for POST, so the answer has to be 405 and not the 404 of an unknown
  // address.
  const HttpResult r = c.request("PATCH", "/api/login", "{}");
  EXPECT_EQ(r.status, 405u);
  EXPECT_FALSE(r.message().empty());
}

TEST(Protocol, MalformedBodiesAnswer400)
{
  const Account a = signUp(TestServer::shared());
  const HttpsClient c = TestServer::shared().client();
  // Forty nested arrays are well-formed JSON, so this body tests the depth the server accepts, not
  // its syntax check.
  std::string deep;
  for (int i = 0; i < 40; ++i)
    deep += "[";
  for (int i = 0; i < 40; ++i)
    deep += "]";
  // In order: broken syntax, two valid documents whose top level is not an object, the deep
  // nesting, and bytes 0xFF 0xFE, which never occur in UTF-8.
  for (const std::string& body : {std::string("{bad"), std::string("[1,2]"), std::string("\"text\""),
                                 "{\"name\": " + deep + "}", std::string("{\"name\":\"\xff\xfe\"}")}) {
    // One address works without a sign-in and the other needs one; the valid token rules out a 401
    // hiding the 400.
    for (const char* path : {"/api/login", "/api/clients"}) {
      const HttpResult r = c.request("POST", path, body, a.token);
      EXPECT_EQ(r.status, 400u) << path << " " << body;
      EXPECT_FALSE(r.message().empty());
    }
  }
}

TEST(Protocol, OversizedBodyAnswers413)
{
  // A server of its own, because the small limit would also apply to the other tests on the shared
  // one.
  TestServer server([](Settings& s) { s.maxBodyBytes = 4096; });
  const Account a = signUp(server);
  json::object big = clientJson("Big");
  // The 5000 characters alone exceed the 4096 bytes allowed, whatever the rest of the record
  // takes. The index needs clientJson() to give at least three fields, since operator[] does not
  // check it.
  big["fields"].as_array()[2].as_object()["value"] = std::string(5000, 'x');
  const HttpResult r = Api(server, a.token).post("/clients", big);
  EXPECT_EQ(r.status, 413u);
  EXPECT_FALSE(r.message().empty());
  // Refused before the request is read, still in the language it asked for.
  const HttpResult tr = server.client().request("POST", "/api/clients", json::serialize(big), a.token,
                                                {{"Accept-Language", "tr-TR"}});
  EXPECT_EQ(tr.status, 413u);
  EXPECT_EQ(tr.message(), "İsteğin gövdesi çok büyük.");
  // The server is fine afterwards.
  EXPECT_EQ(Api(server, a.token).get("/clients/").status, 200u);
}

TEST(Protocol, GarbageInsteadOfHttp)
{
  // raw() sends the bytes as they stand, which request() could not do, as it forms a proper HTTP
  // request.
  const std::string answer = TestServer::shared().client().raw("HELLO THERE\r\n\r\n");
  EXPECT_NE(answer.find("400"), std::string::npos) << answer;
  EXPECT_EQ(TestServer::shared().client().request("GET", "/api/configs").status, 200u);
}

TEST(Protocol, PlainHttpOnlyWhenAsked)
{
  TestServer server([](Settings& s) { s.plainHttp = true; });
  const HttpResult r = server.client().request("GET", "/api/configs");
  EXPECT_EQ(r.status, 200u);
  // Without TLS no certificate authority may be written to the data directory.
  EXPECT_FALSE(std::filesystem::exists(server.dataDir() + "/tls/ca.pem"));
}

TEST(Reference, ConfigsAndCurrenciesNeedNoToken)
{
  TestServer server([](Settings& s) {
    s.minimumAppVersion = "42";
    s.currentAppVersion = "45";
  });
  const HttpsClient c = server.client();
  const json::value configs = c.request("GET", "/api/configs").json();
  // The comparison covers the whole array, so an extra entry or another order fails too; the order
  // of keys inside an object does not count.
  EXPECT_EQ(configs.at("data"), (json::array{json::object{{"key", "minimum_application_version"}, {"value", "42"}},
                                             json::object{{"key", "current_application_version"}, {"value", "45"}}}));
  // Both spellings, with and without the closing slash, have to give the same list.
  for (const char* path : {"/api/currencies/", "/api/currencies"}) {
    const HttpResult r = c.request("GET", path);
    ASSERT_EQ(r.status, 200u);
    const json::array list = r.json().at("data").as_array();
    ASSERT_GE(list.size(), 10u);
    EXPECT_EQ(list[0], (json::object{{"id", 1}, {"name", "US Dollar"}, {"code", "USD"}, {"symbols", "$"}}));
    for (const json::value& cur : list)
      EXPECT_TRUE(cur.at("id").is_int64() && cur.at("symbols").is_string());
  }
}

TEST(Suggestions, CreateListAndToggleVotes)
{
  TestServer& server = TestServer::shared();
  const Account author = signUp(server, "author.long");
  const Account voter = signUp(server, "voter");
  Api a(server, author.token), v(server, voter.token);

  // Each case breaks one rule by one character: titles of 2 and 101, descriptions of 14 and 281.
  // The field name is looked for in the message, so a refusal for the wrong reason fails. The
  // request after the loop passes with 3 and 15, the shortest allowed.
  struct Bad {
    std::string title, description;
    const char* field;
  } bad[] = {{"ab", "A long enough description", "Title"},
             {std::string(101, 't'), "A long enough description", "Title"},
             {"Valid title", "fourteen chars", "Description"},
             {"Valid title", std::string(281, 'd'), "Description"}};
  for (const Bad& b : bad) {
    const HttpResult r = a.post("/feature-suggestion/create", {{"title", b.title}, {"description", b.description}});
    EXPECT_EQ(r.status, 422u) << b.title;
    EXPECT_NE(r.message().find(b.field), std::string::npos) << r.body;
  }
  HttpResult r = a.post("/feature-suggestion/create", {{"title", "abc"}, {"description", "fifteen chars!!"}});
  ASSERT_EQ(r.status, 200u) << r.body;
  EXPECT_EQ(r.json().at("result"), true);
  const auto id = r.json().at("data").at("id").as_int64();

  // Looks the suggestion up by id, because the shared server may list those of other tests as
  // well. The caller's account decides isVoted. When nothing matches, the empty object makes the
  // next at() throw, which fails the test.
  auto find = [&](const Api& api) {
    const json::value answer = api.get("/feature-suggestion/list/").json();
    for (const json::value& s : answer.at("data").as_array())
      if (s.at("id") == id)
        return s.as_object();
    return json::object{};
  };
  json::object seen = find(v);
  EXPECT_EQ(seen.at("count"), 0);
  EXPECT_EQ(seen.at("isVoted"), false);
  EXPECT_EQ(seen.at("title"), "abc");
  // The author's address never leaves the server in full, yet the client's
  // masking shows the same text it would for the full address.
  const std::string masked(seen.at("user").at("email").as_string());
  EXPECT_EQ(masked.find(author.email.substr(0, author.email.find('@'))), std::string::npos);
  // Only "@" and the ending ".com" survive of the domain. Without an "@" in the text, substr()
  // would throw and fail the test as well.
  EXPECT_EQ(masked.substr(masked.find('@')), "@*.com");

  r = v.post("/feature-suggestion/vote", {{"feature_suggestion_id", id}});
  ASSERT_EQ(r.status, 200u);
  EXPECT_EQ(r.json().at("feature_vote_count"), 1);
  EXPECT_EQ(find(v).at("isVoted"), true);
  EXPECT_EQ(find(a).at("isVoted"), false); // per asking user
  // The count goes 1, 2, 1: the voter votes, the author votes, then the voter's second request
  // takes back the voter's own vote and leaves the author's.
  EXPECT_EQ(a.post("/feature-suggestion/vote", {{"feature_suggestion_id", id}}).json().at("feature_vote_count"), 2);
  EXPECT_EQ(v.post("/feature-suggestion/vote", {{"feature_suggestion_id", id}}).json().at("feature_vote_count"), 1);
  EXPECT_EQ(find(v).at("isVoted"), false);
  EXPECT_EQ(find(v).at("count"), 1);

  // An unknown id is a missing record, 404; a request without the id is an invalid one, 422.
  EXPECT_EQ(v.post("/feature-suggestion/vote", {{"feature_suggestion_id", 987654321}}).status, 404u);
  EXPECT_EQ(v.post("/feature-suggestion/vote", json::object{}).status, 422u);

  // Most votes first.
  const json::array all = v.get("/feature-suggestion/list/").json().at("data").as_array();
  // Equal counts may stand next to each other, as the list need only never rise.
  for (std::size_t i = 1; i < all.size(); ++i)
    EXPECT_GE(all[i - 1].at("count").as_int64(), all[i].at("count").as_int64());
}

// googletest makes a new fixture object for each test, so each starts with a fresh account and can
// count on its exports holding just what it created.
class Exports : public ::testing::Test {
protected:
  void SetUp() override
  {
    account = signUp(TestServer::shared());
    api = std::make_unique<Api>(TestServer::shared(), account.token);
  }
  // Takes the answer to an export request, not the file: it checks the address given there, keeps
  // it in url for the test to take apart, then fetches the file. The client wants a path, so
  // scheme, host and port are cut off.
  HttpResult download(const HttpResult& answer)
  {
    EXPECT_EQ(answer.status, 200u) << answer.body;
    url = std::string(answer.json().at("export_data_url").as_string());
    // rfind() with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(url.rfind("https://127.0.0.1:" + std::to_string(TestServer::shared().port()) + "/api/exports/", 0), 0u)
        << url;
    return TestServer::shared().client().request("GET", url.substr(url.find("/api/"))); // no token
  }
  Account account;
  std::unique_ptr<Api> api;
  std::string url;
};

TEST_F(Exports, FullExportIsOneJsonDocument)
{
  const auto clientId = dataId(api->post("/clients", clientJson("Export Co")));
  const auto projectId = dataId(api->post("/projects", projectJson("Export project", clientId)));
  dataId(api->post("/transactions", transactionJson(12.5, 2, projectId, "2024-2-29")));
  const auto logId = dataId(api->post("/logs", logJson(projectId, 90, "2024-2-29")));
  // Rounding is set so that it would show: 90 seconds rounded up to 6 minutes would be 360, while
  // the export below must still give the recorded 90.
  ASSERT_EQ(api->put("/projects/" + std::to_string(projectId) + "/billing",
                     {{"rounding_mode", "up"}, {"rounding_minutes", 6}, {"rounding_scope", "entry"}, {"billable_default", true}})
                .status,
            200u);
  // The project default is billable, so this one log is the exception that the "logs" part of the
  // billing data has to list.
  ASSERT_EQ(api->put("/logs/" + std::to_string(logId) + "/billing", {{"billable", false}}).status, 200u);

  const HttpResult file = download(api->get("/export-data"));
  ASSERT_EQ(file.status, 200u);
  EXPECT_EQ(file.headers.at("content-type"), "application/json; charset=utf-8");
  const std::string name = url.substr(url.rfind('/') + 1);
  EXPECT_EQ(name.rfind("brivane-export-", 0), 0u);
  EXPECT_NE(file.headers.at("content-disposition").find(name), std::string::npos);
  const json::value doc = file.json();
  EXPECT_EQ(doc.at("format"), "brivane-export");
  EXPECT_EQ(doc.at("version"), 1);
  EXPECT_EQ(doc.at("user").at("email"), json::value(account.email));
  EXPECT_EQ(doc.at("clients").as_array().size(), 1u);
  EXPECT_EQ(doc.at("projects").at(0).at("name"), "Export project");
  // The price was sent as a number and comes back as decimal text.
  EXPECT_EQ(doc.at("transactions").at(0).at("price"), "12.5");
  EXPECT_EQ(doc.at("logs").at(0).at("second"), 90);
  EXPECT_EQ(doc.at("billing").at("projects").at(0).at("rounding_minutes"), 6);
  EXPECT_EQ(doc.at("billing").at("logs"), (json::array{json::object{{"log_id", logId}, {"billable", false}}}));
}

TEST_F(Exports, ProjectLogsAsCsvBothDatesInclusive)
{
  // The comma and the quotes force CSV quoting: the field is wrapped in quotes and each quote
  // inside is doubled.
  const auto projectId = dataId(api->post("/projects", projectJson("Logs, \"quoted\"", nullptr)));
  const auto other = dataId(api->post("/projects", projectJson("Other", nullptr)));
  // Both range ends, a day in the middle, and the day just outside each end.
  for (const char* date : {"2023-12-31", "2024-1-1", "2024-1-15", "2024-1-31", "2024-2-1"})
    dataId(api->post("/logs", logJson(projectId, 3725, date, std::string("=cmd ") + date)));
  // Lies within the dates but belongs to another project, so it must not add a line.
  dataId(api->post("/logs", logJson(other, 1, "2024-1-15")));

  const HttpResult file = download(
      api->post("/export-log-data-project", {{"project_id", projectId}, {"start_date", "2024-1-1"}, {"end_date", "2024-1-31"}}));
  ASSERT_EQ(file.status, 200u);
  EXPECT_EQ(file.headers.at("content-type"), "text/csv; charset=utf-8");
  const std::string& csv = file.body;
  EXPECT_EQ(csv.rfind("id,date,project_id,project_name,seconds,duration,title\r\n", 0), 0u) << csv;
  // Dates are sent without leading zeros and written with them, so "2024-01-01" matches the date
  // column and not the title, which repeats the date as sent.
  for (const char* in : {"2024-01-01", "2024-01-15", "2024-01-31"})
    EXPECT_NE(csv.find(in), std::string::npos) << in;
  for (const char* out : {"2023-12-31", "2024-02-01"})
    EXPECT_EQ(csv.find(out), std::string::npos) << out;
  EXPECT_NE(csv.find("\"Logs, \"\"quoted\"\"\""), std::string::npos) << csv;
  // 3725 seconds are 1 hour, 2 minutes and 5 seconds. The apostrophe before "=" makes a
  // spreadsheet take the title as text.
  EXPECT_NE(csv.find(",3725,1:02:05,'=cmd 2024-1-1\r\n"), std::string::npos) << csv; // no formula
  // One header line plus the three logs in range.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4);

  const HttpResult reversed = api->post("/export-log-data-project",
                                        {{"project_id", projectId}, {"start_date", "2024-2-1"}, {"end_date", "2024-1-1"}});
  EXPECT_EQ(reversed.status, 422u);
}

TEST_F(Exports, AddressesAreSecretAndExpire)
{
  const HttpResult first = download(api->get("/export-data"));
  ASSERT_EQ(first.status, 200u);
  const std::string path = url.substr(url.find("/api/"));
  const HttpsClient c = TestServer::shared().client();
  // A different secret or a different file name finds nothing.
  std::string tampered = path;
  // "/exports/" has 9 characters, so this is the second character of the secret; flipping its
  // lowest bit always changes it and keeps the length.
  tampered[tampered.find("/exports/") + 10] ^= 1;
  EXPECT_EQ(c.request("GET", tampered).status, 404u);
  EXPECT_EQ(c.request("GET", path.substr(0, path.rfind('/')) + "/other.json").status, 404u);
  // The hour passes for an address not downloaded yet (a download ends its address at once).
  const HttpResult second = api->get("/export-data");
  ASSERT_EQ(second.status, 200u) << second.body;
  const std::string secondUrl(second.json().at("export_data_url").as_string());
  // Moves the expiry back by one second more than an hour instead of waiting. It touches every
  // export on the shared server, so no other address may be needed afterwards.
  TestServer::shared().app().db().write([](soci::session& sql) { sql << "UPDATE exports SET expires_at = expires_at - 3601"; });
  const HttpResult late = c.request("GET", secondUrl.substr(secondUrl.find("/api/")));
  EXPECT_EQ(late.status, 404u);
  EXPECT_FALSE(late.message().empty());
}

TEST(Lifecycle, StopFinishesTheRequestInFlight)
{
  auto server = std::make_unique<TestServer>([](Settings& s) {
    // A slow password hash keeps the request in flight while we stop.
    s.argon2MemoryMiB = 64;
    s.argon2Iterations = 8;
  });
  Api api(*server);
  // Declared after server and api and so destroyed before them: the future's destructor waits for
  // the thread, which keeps both alive for it even when an assertion leaves the test early.
  auto pending = std::async(std::launch::async, [&] {
    return api.post("/register", {{"email", uniqueEmail()}, {"password", "secret1"}});
  });
  // Stopping before the request has arrived would test nothing, so the count has to rise first.
  ASSERT_TRUE(waitFor([&] { return server->http().requestsInFlight() > 0; }));
  server->stop();
  EXPECT_EQ(pending.get().status, 200u);
  EXPECT_THROW(api.get("/configs"), std::exception); // no longer listening
}

// Only answers made from memory may run on a network thread: anything that
// waits on the database there would hold up every connection of that thread.
TEST(Protocol, OnlyMemoryAnswersSkipTheWorkerPool)
{
  const App& app = TestServer::shared().app();
  // The closing slash makes no difference, but the method does, and the path must match as a
  // whole: "/api/currencies/1" and "/api/currenciesx" only begin like an answer held in memory.
  const std::tuple<const char*, Method, const char*, bool> cases[] = {
      {"GET", Method::Get, "/api/currencies/", true},    {"GET", Method::Get, "/api/currencies", true},
      {"GET", Method::Get, "/api/configs/", true},       {"POST", Method::Post, "/api/currencies/", false},
      {"GET", Method::Get, "/api/health", false},        {"GET", Method::Get, "/api/transactions/", false},
      {"GET", Method::Get, "/api/currencies/1", false},  {"GET", Method::Get, "/api/user/", false},
      {"GET", Method::Get, "/api/currenciesx", false},
  };
  for (const auto& [method, verb, path, atOnce] : cases) {
    // The request is built by hand and never sent; answersAtOnce() is asked directly.
    Request r;
    r.method = method;
    r.verb = verb;
    r.path = path;
    EXPECT_EQ(app.answersAtOnce(r), atOnce) << method << " " << path;
  }
}

#ifdef BRIVANE_SERVER_BINARY
TEST(Lifecycle, ProgramPrintsItsAddressAndStopsOnSigterm)
{
  // The process id keeps test runs going on at the same time apart; the removal below clears what
  // an earlier run with the same id left.
  const auto dir = std::filesystem::temp_directory_path() / ("brivane-server-bin-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  const ServerProcess p = startServerProgram(dir.string(), {"--log-level", "warn"}, false);
  ASSERT_NE(p.out, nullptr);
  const pid_t pid = p.pid;
  FILE* f = p.out;
  char line[256] = {0};
  // Blocks until the program prints its line, so this also waits for the start.
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
  unsigned port = 0;
  // sscanf() returns the number of fields filled: 1 means the text before the port matched and a
  // port was read.
  ASSERT_EQ(std::sscanf(line, "brivane-server listening on https://127.0.0.1:%u/api\n", &port), 1) << line;
  // The certificate is read from the program's own data directory, so the client can be made only
  // once the program is up.
  const HttpResult r = HttpsClient(static_cast<unsigned short>(port), (dir / "tls" / "ca.pem").string())
                           .request("GET", "/api/currencies/");
  EXPECT_EQ(r.status, 200u);
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // True only for a process that ended by itself; one killed by the default action of SIGTERM
  // would fail here.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Closed only after the program has ended, so that anything it prints while stopping still has a
  // reader.
  std::fclose(f);
  std::filesystem::remove_all(dir);
}
#endif

} // namespace
} // namespace brivane::test
