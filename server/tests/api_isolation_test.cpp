// A second user can neither read, change, delete nor point at any record of
// the first; every such attempt reads exactly like a missing record.
#include "test_support.hpp"

#include <gtest/gtest.h>

namespace brivane::test {
namespace {
namespace json = boost::json;

// Plays a second signed-in user against records that belong to the first. The suite's setup signs
// up both accounts and creates one client, project, transaction and log for the owner, and the
// tests share these through static members. Each test then acts with the intruder's token and
// compares the answer for a foreign id with the answer for an id that does not exist. The owner's
// records must stay as the setup left them, since the tests compare and count them.
class Isolation : public ::testing::Test {
protected:
  // Runs once before the first test. The order matters: the client's id goes into the project, and
  // the project's id into the transaction and the log.
  static void SetUpTestSuite()
  {
    TestServer& server = TestServer::shared();
    owner = new Account(signUp(server, "owner"));
    intruder = new Account(signUp(server, "intruder"));
    Api api(server, owner->token);
    clientId = dataId(api.post("/clients", clientJson("Secret client")));
    projectId = dataId(api.post("/projects", projectJson("Secret project", clientId)));
    transactionId = dataId(api.post("/transactions", transactionJson(100, 1, projectId, "2024-5-1")));
    logId = dataId(api.post("/logs", logJson(projectId, 600, "2024-5-1")));
  }
  // Frees the local account objects; no request is sent, so the records stay on the server.
  static void TearDownTestSuite()
  {
    delete owner;
    delete intruder;
  }

  // What a kind's record looks like to its owner, for before/after checks.
  static json::value ownerView(const std::string& path) { return Api(TestServer::shared(), owner->token).get(path).json(); }

  // Static because gtest builds a new fixture object for each test, while the setup runs once for
  // the suite.
  static inline Account* owner = nullptr;
  static inline Account* intruder = nullptr;
  static inline std::int64_t clientId = 0, projectId = 0, transactionId = 0, logId = 0;
};

TEST_F(Isolation, ForeignRecordsReadLikeMissingOnes)
{
  Api them(TestServer::shared(), intruder->token);
  // An id that exists nowhere, for comparison.
  const std::string missing = "987654321";
  // Each path is paired with the body for its write attempts. The project and transaction bodies
  // name no client or project, so no foreign reference can be the reason for a refusal. The log's
  // empty body is replaced inside the loop.
  const std::pair<std::string, json::object> kinds[] = {
      {"/clients/" + std::to_string(clientId), clientJson("Hijacked")},
      {"/projects/" + std::to_string(projectId), projectJson("Hijacked", nullptr)},
      {"/transactions/" + std::to_string(transactionId), transactionJson(-1, 1, nullptr, "2024-1-1")},
      {"/logs/" + std::to_string(logId), json::object{}},
  };
  for (const auto& [path, body] : kinds) {
    // Keeps the path up to and including its last slash: "/clients/12" gives "/clients/", to which
    // the missing id is appended below.
    const std::string kindPath = path.substr(0, path.rfind('/') + 1);
    // Taken before the attempts and compared after all three, so a PUT or DELETE that answers 404
    // but still changes the record is noticed.
    const json::value before = ownerView(path);
    json::object writeBody = body;
    if (kindPath == "/logs/") {
      // A valid log of the intruder's own project, so only ownership can refuse it.
      const auto own = dataId(them.post("/projects", projectJson("Mine", nullptr)));
      writeBody = logJson(own, 1, "2024-1-1");
    }
    for (const char* method : {"GET", "PUT", "DELETE"}) {
      // Sends the same method and body to whichever path it gets, so the two answers below can
      // differ only because of the id.
      auto call = [&](const std::string& p) {
        if (std::string(method) == "GET")
          return them.get(p);
        if (std::string(method) == "PUT")
          return them.put(p, writeBody);
        return them.del(p, writeBody);
      };
      const HttpResult foreign = call(path);
      const HttpResult absent = call(kindPath + missing);
      EXPECT_EQ(foreign.status, 404u) << method << " " << path;
      EXPECT_EQ(foreign.status, absent.status) << method << " " << path;
      // The whole body must match, since a different wording would tell the intruder that the id
      // exists.
      EXPECT_EQ(foreign.body, absent.body) << method << " " << path;
    }
    EXPECT_EQ(ownerView(path), before) << path << " changed";
  }
  // Lists show nothing of the owner's.
  const std::pair<const char*, std::int64_t> lists[] = {
      {"/clients/", clientId}, {"/projects/", projectId}, {"/transactions/", transactionId}, {"/logs/", logId}};
  for (const auto& [list, ownersId] : lists) {
    const json::value answer = them.get(list).json();
    for (const json::value& rec : answer.at("data").as_array())
      EXPECT_NE(rec.at("id"), ownersId) << list;
  }
}

TEST_F(Isolation, CannotPointAtForeignRecords)
{
  Api them(TestServer::shared(), intruder->token);
  // The intruder's own records are the targets of the PUT cases, so the foreign id in the body is
  // what gets refused, not the address.
  const auto ownProject = dataId(them.post("/projects", projectJson("Own", nullptr)));
  const auto ownTx = dataId(them.post("/transactions", transactionJson(1, 1, ownProject, "2024-1-1")));
  const auto ownLog = dataId(them.post("/logs", logJson(ownProject, 1, "2024-1-1")));

  struct Case {
    std::string method, path;
    json::object body;
    const char* field;
  } cases[] = {
      {"POST", "/projects", projectJson("Sneaky", clientId), "selected client"},
      {"PUT", "/projects/" + std::to_string(ownProject), projectJson("Sneaky", clientId), "selected client"},
      {"POST", "/transactions", transactionJson(1, 1, projectId, "2024-1-1"), "selected project"},
      {"PUT", "/transactions/" + std::to_string(ownTx), transactionJson(1, 1, projectId, "2024-1-1"), "selected project"},
      {"POST", "/logs", logJson(projectId, 1, "2024-1-1"), "selected project"},
      {"PUT", "/logs/" + std::to_string(ownLog), logJson(projectId, 1, "2024-1-1"), "selected project"},
  };
  for (const Case& c : cases) {
    const HttpResult r = c.method == "POST" ? them.post(c.path, c.body) : them.put(c.path, c.body);
    // Expects 422 rather than 404: the address is valid for the intruder, and the fault lies in a
    // field of the body.
    EXPECT_EQ(r.status, 422u) << c.method << " " << c.path << " " << r.body;
    EXPECT_NE(r.message().find(c.field), std::string::npos) << r.body;
  }
  // Pointing at a record that does not exist at all reads the same.
  const HttpResult foreign = them.post("/logs", logJson(projectId, 1, "2024-1-1"));
  const HttpResult absent = them.post("/logs", logJson(987654321, 1, "2024-1-1"));
  EXPECT_EQ(foreign.body, absent.body);

  // The owner's project gained nothing.
  Api owner_(TestServer::shared(), owner->token);
  // The setup made exactly one transaction and one log for the owner, so a second would come from
  // one of the attempts above.
  EXPECT_EQ(owner_.get("/transactions/").json().at("data").as_array().size(), 1u);
  EXPECT_EQ(owner_.get("/logs/").json().at("data").as_array().size(), 1u);
}

TEST_F(Isolation, CannotExportForeignLogs)
{
  Api them(TestServer::shared(), intruder->token);
  // The range covers the owner's log of 2024-5-1, so an empty period cannot explain the refusal.
  const HttpResult foreign =
      them.post("/export-log-data-project", {{"project_id", projectId}, {"start_date", "2024-1-1"}, {"end_date", "2024-12-31"}});
  const HttpResult absent =
      them.post("/export-log-data-project", {{"project_id", 987654321}, {"start_date", "2024-1-1"}, {"end_date", "2024-12-31"}});
  EXPECT_EQ(foreign.status, 404u);
  EXPECT_EQ(foreign.body, absent.body);
  // The full export holds only the intruder's own data.
  const HttpResult exported = them.get("/export-data");
  ASSERT_EQ(exported.status, 200u);
  const std::string url(exported.json().at("export_data_url").as_string());
  // The answer holds a full address; the part from "/api/" on is requested with a new client that
  // checks the server against the test CA, and no token is passed.
  const HttpResult file = HttpsClient(TestServer::shared().port(), TestServer::shared().dataDir() + "/tls/ca.pem")
                              .request("GET", url.substr(url.find("/api/")));
  ASSERT_EQ(file.status, 200u);
  // The setup put this word into the names of the owner's client and project.
  EXPECT_EQ(file.body.find("Secret"), std::string::npos);
}

} // namespace
} // namespace brivane::test
