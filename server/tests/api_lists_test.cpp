// List answers kept in memory: a list read after any write, made through
// this instance or another one on the same database, is never an old one.
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace brivane::test {
namespace {
namespace json = boost::json;

const char* const kLists[] = {"/clients/", "/projects/", "/transactions/", "/logs/"};

class KeptLists : public ::testing::Test {
protected:
  KeptLists()
      : a(), b(sameDatabase(a, 64)), uncached(sameDatabase(a, 0)), account(signUp(a)), viaA(a, account.token),
        viaB(b, account.token), truth(uncached, account.token)
  {
  }

  // Every list as both caching instances answer it now, against a server
  // that keeps nothing. Each read also (re)fills the caches.
  void expectListsCurrent(const std::string& after)
  {
    for (const char* list : kLists) {
      const HttpResult expected = truth.get(list);
      ASSERT_EQ(expected.status, 200u) << expected.body;
      for (const Api* api : {&viaA, &viaB}) {
        const HttpResult got = api->get(list);
        EXPECT_EQ(got.status, 200u);
        EXPECT_EQ(got.body, expected.body) << list << " is old after " << after;
      }
    }
  }

  TestServer a, b, uncached;
  Account account;
  Api viaA, viaB, truth;
};

TEST_F(KeptLists, EveryKindOfWriteOnEitherInstanceShowsInTheNextList)
{
  expectListsCurrent("sign-up");
  // Writes alternate between the instances, so each sees the other's writes
  // while holding its own older copies.
  const auto clientId = dataId(viaA.post("/clients", clientJson("ACME")));
  expectListsCurrent("creating a client");
  const auto projectId = dataId(viaB.post("/projects", projectJson("Website", clientId)));
  expectListsCurrent("creating a project");
  const auto transactionId = dataId(viaA.post("/transactions", transactionJson(120.5, 1, projectId, "2024-03-05")));
  expectListsCurrent("creating a transaction");
  const auto logId = dataId(viaB.post("/logs", logJson(projectId, 3600, "2024-03-05")));
  expectListsCurrent("creating a log");

  ASSERT_EQ(viaB.put("/clients/" + std::to_string(clientId), clientJson("ACME GmbH")).status, 200u);
  expectListsCurrent("renaming the client (named in projects and transactions)");
  ASSERT_EQ(viaA.put("/projects/" + std::to_string(projectId), projectJson("Web shop", clientId)).status, 200u);
  expectListsCurrent("renaming the project (nested in transactions)");
  ASSERT_EQ(viaB.put("/transactions/" + std::to_string(transactionId),
                     transactionJson(-40, 2, projectId, "2024-03-06", "Refund"))
                .status,
            200u);
  expectListsCurrent("changing a transaction");
  ASSERT_EQ(viaA.put("/logs/" + std::to_string(logId), logJson(projectId, 7200, "2024-03-06")).status, 200u);
  expectListsCurrent("changing a log");

  ASSERT_EQ(viaB.del("/transactions/" + std::to_string(transactionId)).status, 200u);
  expectListsCurrent("deleting a transaction");
  ASSERT_EQ(viaA.del("/logs/" + std::to_string(logId)).status, 200u);
  expectListsCurrent("deleting a log");

  dataId(viaA.post("/transactions", transactionJson(10, 1, projectId, "2024-03-07")));
  dataId(viaA.post("/logs", logJson(projectId, 60, "2024-03-07")));
  expectListsCurrent("adding a transaction and a log");
  ASSERT_EQ(viaB.del("/clients/" + std::to_string(clientId)).status, 200u);
  expectListsCurrent("deleting the client (its projects, transactions and logs go with it)");
  const auto other = dataId(viaA.post("/projects", projectJson("Own", nullptr)));
  expectListsCurrent("creating a project without a client");
  ASSERT_EQ(viaB.del("/projects/" + std::to_string(other)).status, 200u);
  expectListsCurrent("deleting a project");

  // A refused write changes nothing and the lists stay as they are.
  EXPECT_EQ(viaA.del("/projects/" + std::to_string(other)).status, 404u);
  expectListsCurrent("a refused delete");
}

TEST_F(KeptLists, AnUnchangedRevisionIsAnsweredFromMemoryAndOnlyForItsUser)
{
  const auto projectId = dataId(viaA.post("/projects", projectJson("Website", nullptr)));
  dataId(viaA.post("/transactions", transactionJson(120.5, 1, projectId, "2024-03-05", "Before")));
  const HttpResult first = viaA.get("/transactions/");
  ASSERT_EQ(first.status, 200u);

  // A change that bypasses the application (so raises no revision) is not
  // seen by the instance holding the list, which shows that the second
  // answer came from memory; the server without a cache reads it.
  a.app().db().write([&](soci::session& sql) {
    const long long uid = account.id;
    sql << "UPDATE transactions SET name = 'Behind its back' WHERE user_id = :u", soci::use(uid);
  });
  EXPECT_EQ(viaA.get("/transactions/").body, first.body);
  EXPECT_NE(truth.get("/transactions/").body.find("Behind its back"), std::string::npos);
  EXPECT_GE(a.app().listCache().entries(), 1u);

  // Another user's list is theirs, never the kept one.
  const Account other = signUp(a);
  const HttpResult theirs = Api(a, other.token).get("/transactions/");
  EXPECT_EQ(theirs.status, 200u);
  EXPECT_EQ(theirs.json().at("data").as_array().size(), 0u);
  // A signed-out token gets nothing, kept or not.
  EXPECT_EQ(Api(a, "not-a-token").get("/transactions/").status, 401u);
  // HEAD of a kept list: its length and no body (the next answer on the
  // connection follows the headers at once).
  const std::string out = viaA.client().raw("HEAD /api/transactions/ HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                                            account.token +
                                            "\r\n\r\nGET /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  const auto end = out.find("\r\n\r\n");
  ASSERT_NE(end, std::string::npos) << out;
  EXPECT_NE(out.substr(0, end).find("Content-Length: " + std::to_string(first.body.size())), std::string::npos)
      << out.substr(0, end);
  EXPECT_EQ(out.compare(end + 4, 17, "HTTP/1.1 200 OK\r\n"), 0) << out.substr(end + 4, 200);
}

} // namespace
} // namespace brivane::test
