// Changes a client made without the service and sends later: a creation
// happens once however often it is sent (an answer lost after the commit, a
// queue replayed, two instances racing), a change or deletion goes through
// only over the revision its sender saw, and GET /changes answers what
// changed since a revision, deletions and cascades included, in pages that
// never split a revision.
#include "db/logs.hpp"
#include "db/sync.hpp"
#include "db/transactions.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <future>
#include <iostream>
#include <random>
#include <set>

namespace brivane::test {
namespace {
namespace json = boost::json;

// A fresh UUID for each creation of the run.
std::string newKey()
{
  static std::atomic<unsigned long long> counter{0};
  char key[40];
  std::snprintf(key, sizeof key, "%08x-0b7d-4c3e-9a61-%012llx", static_cast<unsigned>(::getpid()), ++counter);
  return key;
}

std::string upper(std::string s)
{
  for (char& c : s)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// One signed-in user's calls with the headers of the offline queue.
struct Caller {
  HttpsClient client;
  std::string token;

  Caller(TestServer& server, std::string t) : client(server.client()), token(std::move(t)) {}
  HttpResult call(const std::string& method, const std::string& path, const json::value& body = nullptr,
                  const std::map<std::string, std::string>& headers = {}) const
  {
    return client.request(method, "/api" + path, body.is_null() ? "" : json::serialize(body), token, headers);
  }
  HttpResult create(const std::string& path, const json::value& body, const std::string& key) const
  {
    return call("POST", path, body, {{"Idempotency-Key", key}});
  }
  HttpResult get(const std::string& path) const { return call("GET", path); }
  // The whole changes answer after `since`.
  json::object changes(std::int64_t since, const std::string& extra = "") const
  {
    const HttpResult r = get("/changes?since=" + std::to_string(since) + extra);
    EXPECT_EQ(r.status, 200u) << r.body;
    return r.json().at("data").as_object();
  }
  std::size_t count(const std::string& list) const { return get(list).json().at("data").as_array().size(); }
};

// The revision an answer's ETag names; -1 without one.
std::int64_t etagOf(const HttpResult& r)
{
  const auto it = r.headers.find("etag");
  if (it == r.headers.end() || it->second.size() < 3)
    return -1;
  return std::stoll(it->second.substr(1, it->second.size() - 2));
}

std::string quoted(std::int64_t revision) { return "\"" + std::to_string(revision) + "\""; }

// The kinds of record with what a creation of each sends and answers.
struct Kind {
  const char* name; // as the feed names it
  const char* path;
  unsigned created; // the status of a creation
};
const Kind kKinds[] = {{"client", "/clients", 200},
                       {"project", "/projects", 200},
                       {"transaction", "/transactions", 200},
                       {"log", "/logs", 201}};

json::object bodyOf(const Kind& kind, std::int64_t projectId, const std::string& name)
{
  const std::string k = kind.name;
  if (k == "client")
    return clientJson(name);
  if (k == "project")
    return projectJson(name, nullptr);
  if (k == "transaction")
    return transactionJson(12.5, 1, projectId, "2024-3-5", name);
  return logJson(projectId, 600, "2024-3-5", name);
}

class Sync : public ::testing::Test {
protected:
  Sync() : account(signUp(TestServer::shared())), me(TestServer::shared(), account.token) {}
  std::int64_t newProject(const std::string& name = "Website")
  {
    return dataId(me.call("POST", "/projects", projectJson(name, nullptr)));
  }
  Account account;
  Caller me;
};

TEST_F(Sync, ARepeatedCreationAnswersTheFirstRecordAsItIsNowAndMakesNoOther)
{
  const std::int64_t projectId = newProject();
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.path);
    const std::string key = newKey();
    const std::size_t before = me.count(kind.path);
    const HttpResult first = me.create(kind.path, bodyOf(kind, projectId, "First"), key);
    ASSERT_EQ(first.status, kind.created) << first.body;
    const std::int64_t made = etagOf(first);
    EXPECT_GT(made, 0);

    // Sent again, with other values and the key in capitals: the same answer,
    // nothing written (the revision does not move).
    const HttpResult again = me.create(kind.path, bodyOf(kind, projectId, "Second"), upper(key));
    EXPECT_EQ(again.status, kind.created);
    EXPECT_EQ(again.body, first.body);
    EXPECT_EQ(etagOf(again), made);
    EXPECT_EQ(me.count(kind.path), before + 1);
    EXPECT_EQ(me.changes(made).at("changes").as_array().size(), 0u);
    EXPECT_EQ(me.changes(made).at("revision"), made);

    // The record as it is now, once it has changed.
    const std::string at = std::string(kind.path) + "/" + std::to_string(dataId(first));
    const HttpResult changed = me.call("PUT", at, bodyOf(kind, projectId, "Changed"));
    ASSERT_EQ(changed.status, 200u) << changed.body;
    const HttpResult afterChange = me.create(kind.path, bodyOf(kind, projectId, "First"), key);
    EXPECT_EQ(afterChange.status, kind.created);
    EXPECT_EQ(afterChange.json().at("data"), changed.json().at("data"));
    EXPECT_EQ(etagOf(afterChange), etagOf(changed));

    // Deleted since: told so, and not made again.
    ASSERT_EQ(me.call("DELETE", at).status, 200u);
    const HttpResult afterDelete = me.create(kind.path, bodyOf(kind, projectId, "First"), key);
    EXPECT_EQ(afterDelete.status, 410u) << afterDelete.body;
    EXPECT_FALSE(afterDelete.message().empty());
    EXPECT_EQ(me.count(kind.path), before);
  }
}

TEST_F(Sync, AKeyBelongsToOneKindAndOneUser)
{
  const std::string key = newKey();
  const HttpResult client = me.create("/clients", clientJson("ACME"), key);
  ASSERT_EQ(client.status, 200u) << client.body;
  const HttpResult asProject = me.create("/projects", projectJson("Website", nullptr), key);
  EXPECT_EQ(asProject.status, 422u) << asProject.body;
  EXPECT_FALSE(asProject.message().empty());
  EXPECT_EQ(me.count("/projects"), 0u);

  // Another user's client made with the same key is theirs alone.
  const Account other = signUp(TestServer::shared());
  const Caller them(TestServer::shared(), other.token);
  const HttpResult theirs = them.create("/clients", clientJson("Other"), key);
  ASSERT_EQ(theirs.status, 200u) << theirs.body;
  EXPECT_NE(dataId(theirs), dataId(client));
  EXPECT_EQ(me.create("/clients", clientJson("ACME"), key).body, client.body);
  EXPECT_EQ(them.create("/clients", clientJson("Other"), key).body, theirs.body);
}

TEST_F(Sync, AMalformedKeyIsRefusedAndCreatesNothing)
{
  const char* keys[] = {"",
                        "   ",
                        "abc",
                        "4f1c2a9e0b7d4c3e9a612d5e8f0b7c14",       // no dashes
                        "4f1c2a9e-0b7d-4c3e-9a61-2d5e8f0b7c1",    // one digit short
                        "4f1c2a9e-0b7d-4c3e-9a61-2d5e8f0b7c145",  // one too many
                        "4f1c2a9e-0b7d-4c3e-9a61-2d5e8f0b7c1g",   // not hex
                        "{4f1c2a9e-0b7d-4c3e-9a61-2d5e8f0b7c14}", // braces
                        "4f1c2a9e-0b7d4-c3e-9a61-2d5e8f0b7c14",   // dashes elsewhere
                        "4f1c2a9e-0b7d-4c3e-9a61-2d5e8f0b7c14, 5f1c2a9e-0b7d-4c3e-9a61-2d5e8f0b7c14"};
  for (const char* key : keys) {
    SCOPED_TRACE(key);
    const HttpResult r = me.create("/clients", clientJson("ACME"), key);
    EXPECT_EQ(r.status, 422u) << r.body;
    EXPECT_NE(r.message().find("Idempotency-Key"), std::string::npos) << r.body;
  }
  EXPECT_EQ(me.count("/clients"), 0u);
  // Spaces around a key are not part of it.
  EXPECT_EQ(me.create("/clients", clientJson("ACME"), " " + newKey() + " ").status, 200u);
}

// The service commits, then the line drops before the answer arrives. The
// client cannot tell that from a request that never arrived, so it sends it
// again: it gets the record made the first time.
TEST_F(Sync, ACreationWhoseAnswerWasLostIsAnsweredOnItsRetry)
{
  const std::int64_t projectId = newProject();
  const std::string key = newKey();
  const json::object body = logJson(projectId, 3600, "2024-03-05", "Lost answer");
  ASSERT_TRUE(me.client.sendAndLoseTheAnswer("POST", "/api/logs", json::serialize(body), account.token,
                                             {{"Idempotency-Key", key}}, [&] { return me.count("/logs") == 1; }));

  const HttpResult retry = me.create("/logs", body, key);
  ASSERT_EQ(retry.status, 201u) << retry.body;
  const json::array logs = me.get("/logs").json().at("data").as_array();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(retry.json().at("data"), logs.at(0));
}

// Two instances on one database get the same creation at once (a client
// that retried through a load balancer). Either way the race falls, one
// record is made and both answer it.
TEST(SyncRaces, TwoInstancesCreatingWithOneKeyMakeOneRecord)
{
  struct Case {
    const char* name;
    const char* heldAt; // where instance a's request waits
    bool bWinsTheRace;  // b creates while a waits; else a creates and b takes its turn after
  } cases[] = {
      {"a held after finding the key unknown, before its write", "creation-unknown", true},
      {"a held inside its write, b finding the key unknown meanwhile", "creation-checked", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer a;
    TestServer b(sameDatabase(a));
    const Account account = signUp(a);
    const Caller viaA(a, account.token), viaB(b, account.token);
    const std::string key = newKey();

    StepGate held(a, c.heldAt, "POST", "/api/clients");
    auto fromA = std::async(std::launch::async, [&] { return viaA.create("/clients", clientJson("ACME"), key); });
    ASSERT_TRUE(held.waitUntilHeld());
    HttpResult winner, loser;
    if (c.bWinsTheRace) {
      winner = viaB.create("/clients", clientJson("ACME"), key);
      held.release();
      loser = fromA.get();
    } else {
      StepGate checked(b, "creation-unknown", "POST", "/api/clients", false);
      auto fromB = std::async(std::launch::async, [&] { return viaB.create("/clients", clientJson("ACME"), key); });
      ASSERT_TRUE(checked.waitUntilHeld());
      held.release();
      winner = fromA.get();
      loser = fromB.get();
    }
    ASSERT_EQ(winner.status, 200u) << winner.body;
    EXPECT_EQ(loser.status, 200u) << loser.body;
    EXPECT_EQ(loser.body, winner.body);
    EXPECT_EQ(etagOf(loser), etagOf(winner));
    EXPECT_EQ(viaA.count("/clients"), 1u);
    EXPECT_EQ(viaB.changes(0).at("changes").as_array().size(), 1u);
  }
}

TEST_F(Sync, EveryAnswerCarryingOneRecordNamesItsRevision)
{
  const HttpResult created = me.call("POST", "/clients", clientJson("ACME"));
  const std::string at = "/clients/" + std::to_string(dataId(created));
  const std::int64_t first = etagOf(created);
  EXPECT_GT(first, 0);
  EXPECT_EQ(etagOf(me.get(at)), first);
  // Other records' writes leave it alone; its own raise it.
  dataId(me.call("POST", "/clients", clientJson("Other")));
  EXPECT_EQ(etagOf(me.get(at)), first);
  const HttpResult changed = me.call("PUT", at, clientJson("ACME GmbH"));
  EXPECT_GT(etagOf(changed), first + 1);
  EXPECT_EQ(etagOf(me.get(at)), etagOf(changed));
  // A list carries no single record and no revision.
  EXPECT_EQ(etagOf(me.get("/clients")), -1);
}

TEST_F(Sync, IfMatchLetsAChangeThroughOnlyOverTheRevisionItsSenderSaw)
{
  struct Case {
    const char* name;
    const char* method;
    std::function<std::string(std::int64_t stored)> ifMatch; // nothing: no header
    unsigned status;
  } cases[] = {
      {"update, the stored revision", "PUT", [](std::int64_t r) { return quoted(r); }, 200},
      {"update, an older revision", "PUT", [](std::int64_t r) { return quoted(r - 1); }, 412},
      {"update, any revision", "PUT", [](std::int64_t) { return std::string("*"); }, 200},
      {"update, a list holding it", "PUT", [](std::int64_t r) { return quoted(r - 1) + ", " + quoted(r); }, 200},
      {"update, without If-Match", "PUT", nullptr, 200},
      {"delete, the stored revision", "DELETE", [](std::int64_t r) { return quoted(r); }, 200},
      {"delete, a newer revision", "DELETE", [](std::int64_t r) { return quoted(r + 1); }, 412},
      {"delete, without If-Match", "DELETE", nullptr, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpResult created = me.call("POST", "/clients", clientJson("ACME"));
    const std::string at = "/clients/" + std::to_string(dataId(created));
    const HttpResult stored = me.get(at);
    std::map<std::string, std::string> headers;
    if (c.ifMatch)
      headers["If-Match"] = c.ifMatch(etagOf(stored));
    const HttpResult r = me.call(c.method, at, clientJson("Mine"), headers);
    EXPECT_EQ(r.status, c.status) << r.body;
    if (c.status != 412)
      continue;
    // Refused: the record as stored now, its revision, and why.
    const json::object body = r.json().as_object();
    EXPECT_FALSE(r.message().empty());
    EXPECT_FALSE(body.at("errors").as_array().empty());
    EXPECT_EQ(body.at("data"), stored.json().at("data"));
    EXPECT_EQ(etagOf(r), etagOf(stored));
    EXPECT_EQ(me.get(at).body, stored.body); // untouched
  }
}

TEST_F(Sync, IfMatchOnAMissingRecordIsANotFoundAndAMalformedOneIsRefused)
{
  const std::int64_t id = dataId(me.call("POST", "/clients", clientJson("ACME")));
  const std::string at = "/clients/" + std::to_string(id);
  const std::int64_t revision = etagOf(me.get(at));

  const char* malformed[] = {"",      "5",         "\"\"",   "\"abc\"",      "W/\"5\"",
                             "\"-1\"", "\"5\" \"6\"", "\"5\",", "\"5\", * ", "\"12345678901234567890\""};
  for (const char* value : malformed) {
    SCOPED_TRACE(value);
    for (const char* method : {"PUT", "DELETE"}) {
      const HttpResult r = me.call(method, at, clientJson("Mine"), {{"If-Match", value}});
      EXPECT_EQ(r.status, 422u) << method << " " << r.body;
      EXPECT_NE(r.message().find("If-Match"), std::string::npos) << r.body;
    }
  }
  EXPECT_EQ(etagOf(me.get(at)), revision);

  ASSERT_EQ(me.call("DELETE", at).status, 200u);
  for (const char* method : {"PUT", "DELETE"})
    EXPECT_EQ(me.call(method, at, clientJson("Mine"), {{"If-Match", quoted(revision)}}).status, 404u) << method;
  // Another user's record answers as a missing one, whatever the revision.
  const Account other = signUp(TestServer::shared());
  const Caller them(TestServer::shared(), other.token);
  const HttpResult theirs = them.call("POST", "/clients", clientJson("Theirs"));
  const std::string theirPath = "/clients/" + std::to_string(dataId(theirs));
  for (const char* method : {"PUT", "DELETE"})
    EXPECT_EQ(me.call(method, theirPath, clientJson("Mine"), {{"If-Match", quoted(etagOf(theirs))}}).status, 404u);
}

// Writes go through one instance and the feed is read through another on
// the same database.
class Changes : public ::testing::Test {
protected:
  Changes() : a(), b(sameDatabase(a)), account(signUp(a)), writer(a, account.token), reader(b, account.token) {}

  // The list entry of every record, by kind and id, as the lists answer now.
  std::map<std::pair<std::string, std::int64_t>, json::value> listed() const
  {
    std::map<std::pair<std::string, std::int64_t>, json::value> out;
    for (const Kind& kind : kKinds) {
      const json::value list = reader.get(kind.path).json();
      for (const json::value& record : list.at("data").as_array())
        out[{kind.name, record.at("id").as_int64()}] = record;
    }
    return out;
  }

  // Every entry after `since`, read in pages of `limit`, checking each page.
  json::array walk(std::int64_t since, std::size_t limit, std::size_t* pages = nullptr,
                   bool* sawALargeRevision = nullptr) const
  {
    json::array all;
    std::set<std::int64_t> revisionsSeen;
    for (std::size_t page = 0;; ++page) {
      const json::object data = reader.changes(since, "&limit=" + std::to_string(limit));
      const json::array& entries = data.at("changes").as_array();
      std::set<std::int64_t> here;
      for (const json::value& e : entries) {
        const std::int64_t r = e.at("revision").as_int64();
        EXPECT_GT(r, since);
        EXPECT_LE(r, data.at("revision").as_int64());
        here.insert(r);
        all.push_back(e);
      }
      for (std::int64_t r : here)
        EXPECT_TRUE(revisionsSeen.insert(r).second) << "revision " << r << " split across pages";
      if (entries.size() > limit) {
        EXPECT_EQ(here.size(), 1u) << "a page beyond the limit holds one revision only";
        if (sawALargeRevision)
          *sawALargeRevision = true;
      }
      since = data.at("revision").as_int64();
      if (!data.at("more").as_bool()) {
        if (pages)
          *pages = page + 1;
        return all;
      }
      EXPECT_FALSE(entries.empty());
    }
  }

  TestServer a, b;
  Account account;
  Caller writer, reader;
};

TEST_F(Changes, EachChangedRecordIsListedOnceAsTheListsWriteIt)
{
  const json::object empty = reader.changes(0);
  EXPECT_EQ(empty.at("changes").as_array().size(), 0u);
  EXPECT_EQ(empty.at("more"), false);
  const std::int64_t start = empty.at("revision").as_int64();

  const std::int64_t clientId = dataId(writer.call("POST", "/clients", clientJson("ACME")));
  const HttpResult project = writer.call("POST", "/projects", projectJson("Website", clientId));
  const std::int64_t projectId = dataId(project);
  const std::int64_t transactionId =
      dataId(writer.call("POST", "/transactions", transactionJson(120.5, 1, projectId, "2024-03-05")));
  dataId(writer.call("POST", "/logs", logJson(projectId, 3600, "2024-03-05")));
  ASSERT_EQ(writer.call("PUT", "/clients/" + std::to_string(clientId), clientJson("ACME GmbH")).status, 200u);
  const HttpResult last = writer.call("PUT", "/transactions/" + std::to_string(transactionId),
                                      transactionJson(-40, 2, projectId, "2024-03-06", "Refund"));
  ASSERT_EQ(last.status, 200u);

  const json::object feed = reader.changes(start);
  EXPECT_EQ(feed.at("revision"), etagOf(last));
  EXPECT_EQ(feed.at("more"), false);
  const auto lists = listed();
  const json::array& entries = feed.at("changes").as_array();
  ASSERT_EQ(entries.size(), 4u) << json::serialize(feed);
  const char* order[] = {"project", "log", "client", "transaction"}; // by the revision of each one's last write
  std::int64_t previous = start;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const json::object& e = entries[i].as_object();
    SCOPED_TRACE(json::serialize(e));
    EXPECT_EQ(e.at("kind"), order[i]);
    EXPECT_EQ(e.at("deleted"), false);
    EXPECT_GT(e.at("revision").as_int64(), previous);
    previous = e.at("revision").as_int64();
    const std::string kind(e.at("kind").as_string());
    const std::int64_t id = e.at("id").as_int64();
    EXPECT_EQ(e.at("record"), lists.at({kind, id}));
    const std::string path = std::string(kind == "log" ? "/logs/" : "/" + kind + "s/") + std::to_string(id);
    EXPECT_EQ(etagOf(reader.get(path)), e.at("revision").as_int64());
  }

  // From a later revision, only what changed after it.
  const json::array after = reader.changes(etagOf(project)).at("changes").as_array();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0].at("kind"), "log");
}

TEST_F(Changes, ADeletionLeavesATombstoneForEveryRowItTakes)
{
  const std::int64_t clientId = dataId(writer.call("POST", "/clients", clientJson("ACME")));
  std::set<std::pair<std::string, std::int64_t>> expected{{"client", clientId}};
  for (const char* name : {"Website", "Shop"}) {
    const std::int64_t p = dataId(writer.call("POST", "/projects", projectJson(name, clientId)));
    expected.insert({"project", p});
    const HttpResult transaction = writer.call("POST", "/transactions", transactionJson(10, 1, p, "2024-03-05"));
    expected.insert({"transaction", dataId(transaction)});
    expected.insert({"log", dataId(writer.call("POST", "/logs", logJson(p, 60, "2024-03-05")))});
  }
  const std::int64_t own = dataId(writer.call("POST", "/projects", projectJson("Own", nullptr)));
  const std::int64_t ownTransaction =
      dataId(writer.call("POST", "/transactions", transactionJson(5, 1, own, "2024-03-05")));
  const std::int64_t before = reader.changes(0).at("revision").as_int64();

  ASSERT_EQ(writer.call("DELETE", "/clients/" + std::to_string(clientId)).status, 200u);
  const json::object feed = reader.changes(before);
  std::set<std::pair<std::string, std::int64_t>> buried;
  std::set<std::int64_t> revisions;
  for (const json::value& e : feed.at("changes").as_array()) {
    EXPECT_EQ(e.at("deleted"), true);
    EXPECT_EQ(e.as_object().if_contains("record"), nullptr);
    buried.insert({std::string(e.at("kind").as_string()), e.at("id").as_int64()});
    revisions.insert(e.at("revision").as_int64());
  }
  EXPECT_EQ(buried, expected);
  EXPECT_EQ(revisions, std::set<std::int64_t>{before + 1}) << "one write, one revision";
  // Kinds in their order within the revision.
  EXPECT_EQ(feed.at("changes").as_array().front().at("kind"), "client");
  EXPECT_EQ(feed.at("changes").as_array().back().at("kind"), "log");

  // A project takes its transactions; a record made and deleted since is
  // only its tombstone.
  const std::int64_t brief = dataId(writer.call("POST", "/clients", clientJson("Brief")));
  ASSERT_EQ(writer.call("DELETE", "/clients/" + std::to_string(brief)).status, 200u);
  ASSERT_EQ(writer.call("DELETE", "/projects/" + std::to_string(own)).status, 200u);
  const json::array later = reader.changes(before + 1).at("changes").as_array();
  ASSERT_EQ(later.size(), 3u) << json::serialize(later);
  EXPECT_EQ(later[0], (json::object{{"kind", "client"}, {"id", brief}, {"revision", before + 3}, {"deleted", true}}));
  EXPECT_EQ(later[1], (json::object{{"kind", "project"}, {"id", own}, {"revision", before + 4}, {"deleted", true}}));
  EXPECT_EQ(later[2], (json::object{
                          {"kind", "transaction"}, {"id", ownTransaction}, {"revision", before + 4}, {"deleted", true}}));
}

TEST_F(Changes, PagesNeverSplitARevisionAndTogetherAreTheWholeFeed)
{
  std::vector<std::int64_t> projects;
  for (int i = 0; i < 5; ++i)
    projects.push_back(dataId(writer.call("POST", "/projects", projectJson("P" + std::to_string(i), nullptr))));
  for (int i = 0; i < 4; ++i)
    dataId(writer.call("POST", "/transactions", transactionJson(i, 1, projects[0], "2024-03-05")));
  dataId(writer.call("POST", "/logs", logJson(projects[0], 60, "2024-03-05")));
  dataId(writer.call("POST", "/logs", logJson(projects[1], 60, "2024-03-05")));
  // One revision of six entries: the project, its four transactions and its log.
  ASSERT_EQ(writer.call("DELETE", "/projects/" + std::to_string(projects[0])).status, 200u);
  for (int i = 0; i < 3; ++i)
    dataId(writer.call("POST", "/clients", clientJson("C" + std::to_string(i))));

  const json::array whole = reader.changes(0).at("changes").as_array();
  for (std::size_t limit : {1u, 2u, 4u, 5u, 7u}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    std::size_t pages = 0;
    bool large = false;
    EXPECT_EQ(walk(0, limit, &pages, &large), whole);
    EXPECT_GT(pages, 1u);
    EXPECT_EQ(large, limit < 6);
  }
  // The default and the largest limit hold it all in one page.
  EXPECT_EQ(reader.changes(0, "&limit=1000").at("changes").as_array(), whole);
  const json::object full = reader.changes(0);
  EXPECT_EQ(full.at("more"), false);
  EXPECT_EQ(full.at("revision"), whole.back().at("revision"));
  // Four projects, one log and three clients live; six tombstones.
  EXPECT_EQ(whole.size(), 14u);
}

// The feed's promise: a client that applies what it answers, in order, from
// wherever it stopped, holds what the lists hold, however the writes of two
// instances interleave with its reads. (A transaction's nested project and
// a project's client name are as of each record's own write, so they are
// left out of the comparison.)
TEST_F(Changes, AReaderFollowingTheFeedWhileTwoInstancesWriteEndsWithTheLists)
{
  auto write = [](const Caller& w, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::int64_t> clients, projects, transactions;
    auto pick = [&](const std::vector<std::int64_t>& ids) { return ids[rng() % ids.size()]; };
    auto made = [](const HttpResult& r, std::vector<std::int64_t>& ids) {
      if (r.status == 200 || r.status == 201)
        ids.push_back(r.json().at("data").at("id").as_int64());
    };
    for (int i = 0; i < 40; ++i) {
      const std::string n = std::to_string(seed) + "-" + std::to_string(i);
      switch (rng() % 7) {
      case 0: made(w.call("POST", "/clients", clientJson("C" + n)), clients); break;
      case 1:
        if (!clients.empty())
          (void)w.call("PUT", "/clients/" + std::to_string(pick(clients)), clientJson("Renamed " + n));
        break;
      case 2: {
        const json::value client = clients.empty() ? json::value(nullptr) : json::value(pick(clients));
        made(w.call("POST", "/projects", projectJson("P" + n, client)), projects);
        break;
      }
      case 3:
        if (!projects.empty())
          made(w.call("POST", "/transactions", transactionJson(i, 1, pick(projects), "2024-03-05")), transactions);
        break;
      case 4:
        if (!transactions.empty())
          (void)w.call("PUT", "/transactions/" + std::to_string(pick(transactions)),
                       transactionJson(-i, 2, nullptr, "2024-03-06"));
        break;
      case 5:
        if (!projects.empty())
          (void)w.call("POST", "/logs", logJson(pick(projects), 60 * i, "2024-03-05"));
        break;
      case 6:
        if (!clients.empty() && rng() % 3 == 0)
          (void)w.call("DELETE", "/clients/" + std::to_string(pick(clients)));
        else if (!transactions.empty())
          (void)w.call("DELETE", "/transactions/" + std::to_string(pick(transactions)));
        break;
      }
    }
  };
  using Key = std::pair<std::string, std::int64_t>;
  auto comparable = [](json::value record) {
    record.as_object().erase("project");
    record.as_object().erase("client_name");
    return record;
  };
  std::map<Key, json::value> held;
  std::int64_t since = 0;
  // One page of at most 7 entries applied; true when it was the last one.
  auto follow = [&]() {
    const json::object data = reader.changes(since, "&limit=7");
    for (const json::value& e : data.at("changes").as_array()) {
      const Key key{std::string(e.at("kind").as_string()), e.at("id").as_int64()};
      if (e.at("deleted").as_bool())
        held.erase(key);
      else
        held[key] = comparable(e.at("record"));
    }
    since = data.at("revision").as_int64();
    return !data.at("more").as_bool();
  };

  const Caller viaB(b, account.token);
  auto first = std::async(std::launch::async, [&] { write(writer, 1); });
  auto second = std::async(std::launch::async, [&] { write(viaB, 2); });
  while (first.wait_for(std::chrono::seconds(0)) != std::future_status::ready ||
         second.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    follow();
  first.get();
  second.get();
  while (!follow()) {
  }

  std::map<Key, json::value> lists;
  for (auto& [key, record] : listed())
    lists[key] = comparable(record);
  EXPECT_EQ(held, lists);
  EXPECT_FALSE(lists.empty());
}

TEST_F(Changes, OnlyTheUsersOwnRecordsAreListed)
{
  const Account other = signUp(a);
  const Caller them(a, other.token);
  dataId(them.call("POST", "/clients", clientJson("Theirs")));
  const std::int64_t theirs = dataId(them.call("POST", "/projects", projectJson("Theirs", nullptr)));
  ASSERT_EQ(them.call("DELETE", "/projects/" + std::to_string(theirs)).status, 200u);
  dataId(writer.call("POST", "/clients", clientJson("Mine")));

  const json::array mine = reader.changes(0).at("changes").as_array();
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0].at("record").at("name"), "Mine");
  EXPECT_EQ(Caller(b, other.token).changes(0).at("changes").as_array().size(), 2u);
}

TEST_F(Changes, TheQueryIsCheckedAndARevisionOutOfReachAsksForAResync)
{
  const std::int64_t now = etagOf(writer.call("POST", "/clients", clientJson("ACME")));
  const struct {
    std::string query;
    unsigned status;
  } cases[] = {
      {"", 422},
      {"?since=", 422},
      {"?since=-1", 422},
      {"?since=abc", 422},
      {"?since=1.5", 422},
      {"?since=+1", 422},
      {"?since=%201", 422},
      {"?since=1&since=2", 422},
      {"?since=99999999999999999999", 422},
      {"?limit=5", 422},
      {"?since=0&limit=0", 422},
      {"?since=0&limit=1001", 422},
      {"?since=0&limit=abc", 422},
      {"?since=0&limit=", 422},
      {"?since=0&limit=1&limit=2", 422},
      {"?since=0", 200},
      {"?since=0&limit=1", 200},
      {"?since=0&limit=1000", 200},
      {"?since=00&other=x&limit=7", 200},
      {"?since=" + std::to_string(now), 200},
      {"?since=" + std::to_string(now + 1), 410},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const HttpResult r = reader.get("/changes" + c.query);
    EXPECT_EQ(r.status, c.status) << r.body;
    if (c.status == 422) {
      EXPECT_FALSE(r.json().at("errors").as_array().empty()) << r.body;
    } else if (c.status == 410) {
      EXPECT_EQ(r.json(), (json::object{{"message", "resync"}}));
    }
  }
  EXPECT_EQ(Caller(b, "").get("/changes?since=0").status, 401u);
  EXPECT_EQ(reader.call("POST", "/changes?since=0").status, 405u);
}

TEST_F(Changes, PrunedHistorySendsAClientBackToTheStartAndForgetsOldKeys)
{
  const std::int64_t first = dataId(writer.call("POST", "/clients", clientJson("First")));
  const std::int64_t second = dataId(writer.call("POST", "/clients", clientJson("Second")));
  const std::string key = newKey();
  const HttpResult keyed = writer.create("/clients", clientJson("Keyed"), key);
  const std::int64_t caughtUp = etagOf(keyed);
  ASSERT_EQ(writer.call("DELETE", "/clients/" + std::to_string(first)).status, 200u);
  const std::int64_t firstGone = caughtUp + 1;
  ASSERT_EQ(writer.call("DELETE", "/clients/" + std::to_string(second)).status, 200u);

  // The first deletion and the key are older than the service keeps them.
  const long long uid = account.id, old = unixNow() - 40LL * 24 * 3600, firstId = first;
  a.app().db().write([&](soci::session& sql) {
    sql << "UPDATE tombstones SET deleted_at = :t WHERE user_id = :u AND record_id = :r", soci::use(old),
        soci::use(uid), soci::use(firstId);
    sql << "UPDATE idempotency_keys SET created_at = :t WHERE user_id = :u", soci::use(old), soci::use(uid);
  });
  // As every instance's pruner does it (this one's own round may have come first).
  a.app().db().write([&](soci::session& sql) { return db::sync::pruneHistory(sql, unixNow() - 30LL * 24 * 3600); });

  // A client that caught up before the pruned deletion may lack it.
  const HttpResult behind = reader.get("/changes?since=" + std::to_string(caughtUp));
  EXPECT_EQ(behind.status, 410u) << behind.body;
  EXPECT_EQ(behind.json(), (json::object{{"message", "resync"}}));
  // One that had it goes on; one starting from nothing gets every record.
  const json::array rest = reader.changes(firstGone).at("changes").as_array();
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0].at("id"), second);
  const json::array everything = reader.changes(0).at("changes").as_array();
  ASSERT_EQ(everything.size(), 2u) << json::serialize(everything);
  EXPECT_EQ(everything[0].at("record").at("name"), "Keyed");
  EXPECT_EQ(everything[1].at("deleted"), true);

  // The key is forgotten: the same creation now makes a new record.
  const HttpResult again = writer.create("/clients", clientJson("Keyed"), key);
  ASSERT_EQ(again.status, 200u);
  EXPECT_NE(dataId(again), dataId(keyed));
}

// A large account whose client caught up: one change on another client
// (another sign-in of the same account) makes a small answer, where the
// lists would send everything again.
TEST_F(Changes, AfterOneChangeOnABigAccountTheAnswerHoldsOnlyThatChange)
{
  constexpr int kProjects = 50, kTransactions = 10000, kLogs = 2000, kBatch = 250;
  std::vector<std::int64_t> projects;
  for (int i = 0; i < kProjects; ++i)
    projects.push_back(dataId(writer.call("POST", "/projects", projectJson("Project " + std::to_string(i), nullptr))));
  // Stored through the repositories, a batch a write, as the service stores
  // them one by one (HTTPS per record would take minutes here).
  const std::int64_t uid = account.id;
  for (int done = 0; done < kTransactions + kLogs; done += kBatch) {
    a.app().writeRecords(uid, [&](soci::session& sql) {
      for (int i = done; i < done + kBatch; ++i) {
        const long long project = projects[static_cast<std::size_t>(i % kProjects)];
        char date[16];
        std::snprintf(date, sizeof date, "20%02d-%02d-%02d", 20 + i % 5, 1 + i % 12, 1 + i % 28);
        if (i < kTransactions) {
          db::transactions::Fields t;
          t.projectId.set(project);
          t.currencyId.set(1 + i % 3);
          t.name.set("Invoice " + std::to_string(i));
          t.price.set(i % 7 == 0 ? -(i % 300) : 10.0 + i % 1000);
          t.status.set("Paid");
          t.date.set(date);
          (void)db::transactions::save(sql, uid, std::nullopt, t);
        } else {
          db::logs::Fields l;
          l.projectId.set(project);
          l.second.set(60 + i % 7200);
          l.date.set(date);
          l.title.set("Work " + std::to_string(i));
          (void)db::logs::save(sql, uid, std::nullopt, l);
        }
      }
    });
  }
  std::size_t pages = 0;
  const json::array all = walk(0, 1000, &pages);
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kProjects + kTransactions + kLogs));
  const std::int64_t caughtUp = all.back().at("revision").as_int64();

  std::size_t listBytes = 0;
  for (const Kind& kind : kKinds)
    listBytes += reader.get(kind.path).body.size();

  const HttpResult signedIn = Api(a).post("/login", {{"email", account.email}, {"password", account.password}});
  const Caller otherClient(a, std::string(signedIn.json().at("token").as_string()));
  ASSERT_EQ(otherClient.create("/transactions", transactionJson(99.5, 1, projects[3], "2024-03-05"), newKey()).status,
            200u);
  const HttpResult answer = reader.get("/changes?since=" + std::to_string(caughtUp));
  ASSERT_EQ(answer.status, 200u);
  EXPECT_EQ(answer.json().at("data").at("changes").as_array().size(), 1u);
  EXPECT_LT(answer.body.size(), 2048u);
  RecordProperty("list_bytes", std::to_string(listBytes));
  RecordProperty("changes_bytes", std::to_string(answer.body.size()));
  std::cout << "[ sizes ] " << kTransactions << " transactions, " << kLogs << " logs, " << kProjects
            << " projects: the four lists " << listBytes << " bytes; the changes after one more transaction "
            << answer.body.size() << " bytes; the first full feed in " << pages << " pages of 1000\n";
}

} // namespace
} // namespace brivane::test
