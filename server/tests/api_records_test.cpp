// Clients, projects, transactions and work logs: the JSON the client writes
// goes in, the JSON the client reads comes out.
#include "test_support.hpp"

#include <gtest/gtest.h>

namespace brivane::test {
namespace {
namespace json = boost::json;

// Drives the record endpoints over HTTP and compares the JSON answers with the JSON sent. The
// fixture signs up a new account on a server shared between tests, then builds a client around
// that account's token, so each test starts with empty lists. Exact list sizes and whole-list
// comparisons rest on this: records left by other tests belong to other accounts. Most tests
// create a parent record first, pass its id into the bodies that refer to it, and read the result
// back with further requests.
class Records : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The sign-up has to come first, since the client on the next line is built with the token it
    // yields.
    account = signUp(TestServer::shared());
    api = std::make_unique<Api>(TestServer::shared(), account.token);
  }
  Account account;
  // Held by pointer because it can be built no earlier than SetUp, once there is a token.
  std::unique_ptr<Api> api;
};

// Follows one client through create, read, edit and delete, using the id the server assigned for
// every later path.
TEST_F(Records, ClientLifecycle)
{
  HttpResult r = api->post("/clients", clientJson("ACME"));
  ASSERT_EQ(r.status, 200u) << r.body;
  const json::object created = r.json().at("data").as_object();
  const auto id = created.at("id").as_int64();
  EXPECT_NE(id, 999999999999LL); // the placeholder is not taken
  EXPECT_EQ(created.at("name"), "ACME");
  EXPECT_EQ(created.at("phone"), "+49 30 1234");
  EXPECT_EQ(created.at("private_note"), "pays late");
  EXPECT_EQ(created.at("email"), "billing@acme.test");
  EXPECT_TRUE(created.at("twitter").is_null());

  // The single read and the list must return the very object the creation answered, field for
  // field. The list is reachable with and without the trailing slash. Comparing it with a
  // one-element array works because the account is new.
  EXPECT_EQ(api->get("/clients/" + std::to_string(id)).json().at("data"), created);
  EXPECT_EQ(api->get("/clients/").json().at("data"), json::array{created});
  EXPECT_EQ(api->get("/clients").json().at("data"), json::array{created});

  json::object changed = clientJson("ACME GmbH");
  changed["id"] = id;
  r = api->put("/clients/" + std::to_string(id), changed);
  ASSERT_EQ(r.status, 200u) << r.body;
  EXPECT_EQ(r.json().at("data").at("name"), "ACME GmbH");
  // Read again on its own, so that an edit which is echoed in the answer but not stored would fail
  // here.
  EXPECT_EQ(api->get("/clients/" + std::to_string(id)).json().at("data").at("name"), "ACME GmbH");

  r = api->del("/clients/" + std::to_string(id), changed);
  ASSERT_EQ(r.status, 200u) << r.body;
  EXPECT_EQ(r.json().at("result"), true);
  EXPECT_EQ(api->get("/clients/" + std::to_string(id)).status, 404u);
  // Deleting twice is not silently accepted: the second request finds no record and gets the same
  // 404 as the read before it.
  EXPECT_EQ(api->del("/clients/" + std::to_string(id), changed).status, 404u);
}

TEST_F(Records, ProjectReadsAsTheClientExpects)
{
  const auto clientId = dataId(api->post("/clients", clientJson("Initech")));
  HttpResult r = api->post("/projects", projectJson("Website", clientId));
  ASSERT_EQ(r.status, 200u) << r.body;
  const json::object p = r.json().at("data").as_object();
  EXPECT_EQ(p.at("client_id"), clientId);
  // The request names the client by id alone; the answer adds the name, so it has to be looked up
  // from the client record.
  EXPECT_EQ(p.at("client_name"), "Initech");
  EXPECT_EQ(p.at("hourly_rate"), "45.5"); // amounts as text
  EXPECT_TRUE(p.at("total_budget").is_null());
  EXPECT_EQ(p.at("start_date"), "2024-03-05T00:00:00.000");
  EXPECT_TRUE(p.at("end_date").is_null());
  EXPECT_EQ(p.at("currency_symbol"), "€");
  EXPECT_EQ(p.at("private_note"), "phase 1");
  EXPECT_EQ(p.at("status"), "Active");

  // Edit: fixed budget instead of a rate, finished, no client.
  json::object edit = projectJson("Website v2", nullptr);
  edit["status"] = "Passive";
  // The entries of "fields" are addressed by position: 0 is the start date, 1 the end date, 3 the
  // hourly rate and 4 the total budget. Reordering them in projectJson would make these edits hit
  // the wrong field.
  edit["fields"].as_array()[3].as_object()["value"] = nullptr;
  edit["fields"].as_array()[4].as_object()["value"] = 1500;
  edit["fields"].as_array()[1].as_object()["value"] = "2024-04-30T00:00:00.000Z";
  r = api->put("/projects/" + std::to_string(p.at("id").as_int64()), edit);
  ASSERT_EQ(r.status, 200u) << r.body;
  const json::object e = r.json().at("data").as_object();
  EXPECT_EQ(e.at("total_budget"), "1500");
  EXPECT_TRUE(e.at("hourly_rate").is_null());
  EXPECT_EQ(e.at("status"), "Passive");
  EXPECT_TRUE(e.at("client_id").is_null());
  EXPECT_TRUE(e.at("client_name").is_null());
  // The date-time comes back exactly as sent, including the trailing Z, which the start date above
  // does not carry.
  EXPECT_EQ(e.at("end_date"), "2024-04-30T00:00:00.000Z");

  // A status the client left unset means active.
  edit["status"] = nullptr;
  // The rest of the body is still the edit above, whose status was Passive, so Active shows that
  // null resets the status instead of keeping the stored one.
  EXPECT_EQ(api->put("/projects/" + std::to_string(p.at("id").as_int64()), edit).json().at("data").at("status"),
            "Active");
}

TEST_F(Records, TransactionCarriesCurrencyTypeAndProject)
{
  const auto projectId = dataId(api->post("/projects", projectJson("Shop", nullptr)));
  HttpResult r = api->post("/transactions", transactionJson(-20, 2, projectId, "2024-3-5", "Hosting"));
  ASSERT_EQ(r.status, 200u) << r.body;
  const json::object t = r.json().at("data").as_object();
  EXPECT_EQ(t.at("price"), "-20");
  // The request gives a signed price and the type follows from its sign: -20 reads as outcome,
  // while the edit to 0 below reads as income.
  EXPECT_EQ(t.at("type"), "outcome");
  EXPECT_EQ(t.at("status"), "Paid");
  EXPECT_EQ(t.at("date"), "2024-03-05"); // padded for the client's strict reading
  EXPECT_EQ(t.at("name"), "Hosting");
  EXPECT_EQ(t.at("project_id"), projectId);
  // The request carried the bare currency id 2; the answer expands it into the full currency
  // object, just as the project id is expanded into "project" on the next line.
  EXPECT_EQ(t.at("currency"), (json::object{{"id", 2}, {"name", "Euro"}, {"code", "EUR"}, {"symbols", "€"}}));
  EXPECT_EQ(t.at("project").at("name"), "Shop");

  const auto id = t.at("id").as_int64();
  // Changes the sign, the currency and the date at once, so the values derived from them (type,
  // currency object) must be worked out again on an edit, not kept from creation.
  json::object edit = transactionJson(0, 1, projectId, "2024-12-31", "Refund");
  edit["status"] = "Canceled";
  r = api->put("/transactions/" + std::to_string(id), edit);
  ASSERT_EQ(r.status, 200u) << r.body;
  EXPECT_EQ(r.json().at("data").at("type"), "income"); // 0 counts as income
  EXPECT_EQ(r.json().at("data").at("price"), "0");
  EXPECT_EQ(r.json().at("data").at("status"), "Canceled");
  EXPECT_EQ(r.json().at("data").at("currency").at("code"), "USD");

  // Dated one day after the edited transaction (2024-12-31), so it must come first in the list. It
  // has no project, which the list has to show as null.
  dataId(api->post("/transactions", transactionJson(1500.5, 1, nullptr, "2025-1-1")));
  const json::array all = api->get("/transactions/").json().at("data").as_array();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].at("date"), "2025-01-01"); // newest first
  EXPECT_EQ(all[0].at("price"), "1500.5");
  EXPECT_TRUE(all[0].at("project").is_null());

  EXPECT_EQ(api->del("/transactions/" + std::to_string(id), edit).status, 200u);
  EXPECT_EQ(api->get("/transactions/").json().at("data").as_array().size(), 1u);
}

TEST_F(Records, LogCreationAnswers201)
{
  const auto projectId = dataId(api->post("/projects", projectJson("Timer", nullptr)));
  HttpResult r = api->post("/logs", logJson(projectId, 61, "2024-3-5", "design"));
  // Creating a log answers 201, unlike clients, projects and transactions, which answer 200. The
  // edit below answers 200 again.
  ASSERT_EQ(r.status, 201u) << r.body;
  const json::object l = r.json().at("data").as_object();
  EXPECT_EQ(l.at("second"), 61);
  EXPECT_EQ(l.at("date"), "2024-03-05");
  EXPECT_EQ(l.at("project_id"), projectId);
  EXPECT_EQ(l.at("title"), "design");

  json::object update = logJson(projectId, 122, "2024-3-5", "design");
  update["id"] = l.at("id");
  r = api->put("/logs/" + std::to_string(l.at("id").as_int64()), update);
  ASSERT_EQ(r.status, 200u) << r.body;
  EXPECT_EQ(r.json().at("data").at("second"), 122);
  // Still one entry: the edit replaced the 61 seconds with 122 and did not add a second log.
  EXPECT_EQ(api->get("/logs/").json().at("data").as_array().size(), 1u);
  EXPECT_EQ(api->del("/logs/" + std::to_string(l.at("id").as_int64()), update).status, 200u);
  EXPECT_TRUE(api->get("/logs/").json().at("data").as_array().empty());
}

TEST_F(Records, InvalidRecordsAreRefusedWithTheFieldName)
{
  // A real project, so that the transaction and log bodies below are refused for the one thing
  // spoiled in them and not for their project.
  const auto projectId = dataId(api->post("/projects", projectJson("P", nullptr)));
  json::object noName = clientJson("x");
  noName.erase("name");
  json::object blankName = clientJson("   ");
  json::object longNote = clientJson("x");
  // Position 2 of a client's "fields" is the private note.
  longNote["fields"].as_array()[2].as_object()["value"] = std::string(10001, 'n');
  json::object badRate = projectJson("P", nullptr);
  badRate["fields"].as_array()[3].as_object()["value"] = "lots";
  json::object badStart = projectJson("P", nullptr);
  // Well formed but not a real day: February 2024 has 29 days. A check of the pattern alone would
  // let it through.
  badStart["fields"].as_array()[0].as_object()["value"] = "2024-02-30T00:00:00.000";
  json::object badStatus = projectJson("P", nullptr);
  badStatus["status"] = "Done";
  json::object badFields = projectJson("P", nullptr);
  // An array, as expected, but its elements are numbers where objects belong. This must end in a
  // 422 like any other bad input, not in a server failure.
  badFields["fields"] = json::array{1, 2};
  json::object noPrice = transactionJson(1, 1, projectId, "2024-1-1");
  noPrice.erase("price");
  json::object badCurrency = transactionJson(1, 999999, projectId, "2024-1-1");
  json::object badDate = transactionJson(1, 1, projectId, "5.3.2024");
  json::object badTxStatus = transactionJson(1, 1, projectId, "2024-1-1");
  badTxStatus["status"] = "Lost";
  json::object negativeLog = logJson(projectId, -1, "2024-1-1");
  json::object logNoProject = logJson(projectId, 1, "2024-1-1");
  logNoProject.erase("project_id");
  // Differs from the case before it: here a project id is given but matches no project of this
  // account, and the message speaks of the "selected project".
  json::object logMissingProject = logJson(987654321, 1, "2024-1-1");
  // PostgreSQL cannot store a NUL in text (it would cut the text there) and
  // SQLite can: refused on both, so both databases hold the same records.
  const json::object nulName = clientJson(std::string("AC\0ME", 5));
  const json::object nulTitle = logJson(projectId, 1, "2024-1-1", std::string("a\0b", 3));

  struct Case {
    const char* path;
    json::object body;
    // Text that must occur in the error message, matched with upper and lower case as written. It
    // is the label a user reads, not the JSON key.
    std::string field;
  } cases[] = {
      {"/clients", noName, "Name"},                {"/clients", blankName, "Name"},
      {"/clients", longNote, "Note"},              {"/projects", badRate, "Hourly rate"},
      {"/projects", badStart, "Start date"},       {"/projects", badStatus, "Status"},
      {"/projects", badFields, "list of fields"},  {"/transactions", noPrice, "Amount"},
      {"/transactions", badCurrency, "currency"},  {"/transactions", badDate, "Date"},
      {"/transactions", badTxStatus, "Status"},    {"/logs", negativeLog, "Duration"},
      {"/logs", logNoProject, "Project"},          {"/logs", logMissingProject, "selected project"},
      {"/clients", nulName, "Name"},               {"/logs", nulTitle, "Work note"},
  };
  for (const Case& c : cases) {
    const HttpResult r = api->post(c.path, c.body);
    EXPECT_EQ(r.status, 422u) << c.path << " " << r.body;
    EXPECT_NE(r.message().find(c.field), std::string::npos) << c.path << " " << r.body;
    // An assertion, because reading a missing "errors" on the next line would throw.
    ASSERT_TRUE(r.json().as_object().if_contains("errors")) << r.body;
    EXPECT_FALSE(r.json().at("errors").as_array().empty());
  }
  // Nothing was stored on the way.
  EXPECT_TRUE(api->get("/clients/").json().at("data").as_array().empty());
  // Projects are not checked for emptiness, since the one created at the top of the test is in
  // that list.
  EXPECT_TRUE(api->get("/transactions/").json().at("data").as_array().empty());
  EXPECT_TRUE(api->get("/logs/").json().at("data").as_array().empty());
}

TEST_F(Records, UnknownIdsAnswer404)
{
  const auto projectId = dataId(api->post("/projects", projectJson("P", nullptr)));
  // The bodies are valid for their kind, so a PUT has nothing to complain about except the id and
  // cannot answer 422 instead of 404.
  const std::pair<const char*, json::object> kinds[] = {
      {"/clients/", clientJson("C")},
      {"/projects/", projectJson("P", nullptr)},
      {"/transactions/", transactionJson(1, 1, projectId, "2024-1-1")},
      {"/logs/", logJson(projectId, 1, "2024-1-1")},
  };
  for (const auto& [kind, body] : kinds) {
    // An id that does not exist, zero, a negative one, a word, and a number too large for 64 bits.
    // All must read as "no such record", so a failed or overflowing conversion may not surface as
    // another status.
    for (const char* id : {"987654321", "0", "-3", "abc", "99999999999999999999999"}) {
      const std::string path = std::string(kind) + id;
      EXPECT_EQ(api->get(path).status, 404u) << path;
      EXPECT_EQ(api->put(path, body).status, 404u) << path;
      const HttpResult r = api->del(path, body);
      EXPECT_EQ(r.status, 404u) << path;
      EXPECT_EQ(r.message(), "Record not found.");
    }
  }
}

TEST_F(Records, DeletingCascades)
{
  const auto clientId = dataId(api->post("/clients", clientJson("Big Co")));
  const auto p1 = dataId(api->post("/projects", projectJson("One", clientId)));
  const auto p2 = dataId(api->post("/projects", projectJson("Two", clientId)));
  const auto loose = dataId(api->post("/projects", projectJson("Loose", nullptr)));
  // One transaction and one log for each of the three projects, so both lists start with 3
  // entries. They drop to 2 when the first project goes, and to 1 when the client takes the second
  // project with it.
  for (auto p : {p1, p2, loose}) {
    dataId(api->post("/transactions", transactionJson(5, 1, p, "2024-1-1")));
    dataId(api->post("/logs", logJson(p, 60, "2024-1-1")));
  }
  // Deleting a project takes its transactions and logs.
  ASSERT_EQ(api->del("/projects/" + std::to_string(p1)).status, 200u);
  EXPECT_EQ(api->get("/transactions/").json().at("data").as_array().size(), 2u);
  EXPECT_EQ(api->get("/logs/").json().at("data").as_array().size(), 2u);
  // Deleting a client takes its projects with theirs.
  ASSERT_EQ(api->del("/clients/" + std::to_string(clientId), clientJson("Big Co")).status, 200u);
  const json::array projects = api->get("/projects/").json().at("data").as_array();
  ASSERT_EQ(projects.size(), 1u);
  // The project without a client survives, so the cascade follows the client id and does not sweep
  // up projects whose client is null.
  EXPECT_EQ(projects[0].at("id"), loose);
  const json::array txs = api->get("/transactions/").json().at("data").as_array();
  ASSERT_EQ(txs.size(), 1u);
  EXPECT_EQ(txs[0].at("project_id"), loose);
  EXPECT_EQ(api->get("/logs/").json().at("data").as_array().size(), 1u);
}

} // namespace
} // namespace brivane::test

namespace brivane::test {
namespace {

// List answers are written row by row as text while single reads go through
// a JSON value: both must say the same, for awkward text too.
TEST(Lists, EveryListEntryEqualsItsSingleRead)
{
  TestServer& server = TestServer::shared();
  const Account a = signUp(server);
  Api api(server, a.token);
  const std::string awkward = "Quote \" backslash \\ newline \n tab \t bell \x07 ünïcødé 🙂 </script>";
  const auto clientId = dataId(api.post("/clients", clientJson(awkward)));
  auto project = projectJson(awkward, clientId);
  const auto projectId = dataId(api.post("/projects", project));
  dataId(api.post("/transactions", transactionJson(-12.25, 2, projectId, "2024-2-3", awkward)));
  // The counterpart to the full transaction above: no project and a price of zero, so the null
  // branch of the list writer is compared as well.
  dataId(api.post("/transactions", transactionJson(0, 1, nullptr, "2024-2-4")));
  dataId(api.post("/logs", logJson(projectId, 61, "2024-2-3", awkward)));
  for (const char* kind : {"clients", "projects", "transactions", "logs"}) {
    const HttpResult list = api.get(std::string("/") + kind + "/");
    ASSERT_EQ(list.status, 200u) << list.body;
    const json::value body = list.json();
    const json::array& entries = body.at("data").as_array();
    // Without this, an empty list would skip the loop below and pass without comparing anything.
    ASSERT_FALSE(entries.empty()) << kind;
    for (const json::value& entry : entries) {
      const HttpResult one = api.get(std::string("/") + kind + "/" + std::to_string(entry.at("id").as_int64()));
      ASSERT_EQ(one.status, 200u) << one.body;
      // Parsed values are compared, not text, so key order and spacing may differ between the two
      // ways of writing.
      EXPECT_EQ(entry, one.json().at("data")) << kind;
    }
  }
  const json::value first = api.get("/clients/").json().at("data").at(0);
  // Equality between list and single read would also hold if both damaged the text in the same
  // way, so the name is checked against the original string too.
  EXPECT_EQ(first.at("name"), json::value(awkward));
}

} // namespace
} // namespace brivane::test
