// Billing rules of projects and billable choices of work logs: stored apart
// from the records, only the user's own, gone with their record.
#include "test_support.hpp"

#include <gtest/gtest.h>

namespace brivane::test {
namespace {
namespace json = boost::json;

// Exercises the billing endpoints over HTTP on the shared server, with a new account, one project
// and one log for each test. The tests write with PUT to the billing path of a project or log,
// then read the account's whole state back from GET /billing, which answers one array of project
// rules and one of log choices. The body of a project rule comes from a helper that takes the
// minutes and the billable default as raw JSON values, so a test can also send null, a fraction or
// a wrong type.
json::object rule(const char* mode, json::value minutes, const char* scope, json::value billableDefault)
{
  return json::object{{"rounding_mode", mode},
                      {"rounding_minutes", std::move(minutes)},
                      {"rounding_scope", scope},
                      {"billable_default", std::move(billableDefault)}};
}

class Billing : public ::testing::Test {
protected:
  void SetUp() override
  {
    // GoogleTest runs this before each test on a new fixture object. The new account is what lets
    // tests compare the complete billing list although they share a server.
    account = signUp(TestServer::shared());
    api = std::make_unique<Api>(TestServer::shared(), account.token);
    // Created before the log, whose body needs the project's id.
    project = dataId(api->post("/projects", projectJson("Site", nullptr)));
    log = dataId(api->post("/logs", logJson(project, 600, "2024-3-5")));
  }
  [[nodiscard]] json::object billing() const
  {
    // A wrong status is only an EXPECT here, as ASSERT macros need a function returning void.
    const HttpResult r = api->get("/billing");
    EXPECT_EQ(r.status, 200u) << r.body;
    return r.json().at("data").as_object();
  }
  // Both paths leave out the /api prefix; a test that goes through the raw client has to add it.
  static std::string projectPath(std::int64_t id) { return "/projects/" + std::to_string(id) + "/billing"; }
  static std::string logPath(std::int64_t id) { return "/logs/" + std::to_string(id) + "/billing"; }

  Account account;
  std::unique_ptr<Api> api;
  std::int64_t project = 0;
  std::int64_t log = 0;
};

TEST_F(Billing, OnlyWhatWasSetIsListedAndAPutReplacesIt)
{
  // The parentheses around the expected object keep the macro from splitting its arguments at the
  // commas inside the braces.
  EXPECT_EQ(billing(), (json::object{{"projects", json::array{}}, {"logs", json::array{}}}));

  HttpResult r = api->put(projectPath(project), rule("up", 15, "total", false));
  ASSERT_EQ(r.status, 200u) << r.body;
  // Compared as a whole, so a missing or additional key fails the test, while the order of keys
  // does not matter.
  const json::object stored{{"project_id", project},
                            {"rounding_mode", "up"},
                            {"rounding_minutes", 15},
                            {"rounding_scope", "total"},
                            {"billable_default", false}};
  EXPECT_EQ(r.json().at("data"), stored);
  r = api->put(logPath(log), json::object{{"billable", true}});
  ASSERT_EQ(r.status, 200u) << r.body;
  EXPECT_EQ(r.json().at("data"), (json::object{{"log_id", log}, {"billable", true}}));
  EXPECT_EQ(billing(), (json::object{{"projects", json::array{stored}},
                                     {"logs", json::array{json::object{{"log_id", log}, {"billable", true}}}}}));

  // A second PUT replaces the first: one row per project and per log.
  ASSERT_EQ(api->put(projectPath(project), rule("nearest", 6, "entry", true)).status, 200u);
  ASSERT_EQ(api->put(logPath(log), json::object{{"billable", false}}).status, 200u);
  json::object now = billing();
  // Two rows here would mean the second PUT was added beside the first. Asserted before the
  // element is read, since at(0) throws on an empty array.
  ASSERT_EQ(now.at("projects").as_array().size(), 1u);
  EXPECT_EQ(now.at("projects").at(0).at("rounding_mode"), "nearest");
  EXPECT_EQ(now.at("projects").at(0).at("rounding_minutes"), 6);
  EXPECT_EQ(now.at("projects").at(0).at("billable_default"), true);
  EXPECT_EQ(now.at("logs"), (json::array{json::object{{"log_id", log}, {"billable", false}}}));

  // null: the log follows its project again and is no longer listed.
  r = api->put(logPath(log), json::object{{"billable", nullptr}});
  ASSERT_EQ(r.status, 200u) << r.body;
  // Clearing is itself a successful PUT that echoes the null. Leaving the key out is different: an
  // empty body is refused as "Billable is required".
  EXPECT_EQ(r.json().at("data"), (json::object{{"log_id", log}, {"billable", nullptr}}));
  EXPECT_TRUE(billing().at("logs").as_array().empty());

  // The records read as they always did: no billing key in them.
  const json::object p = api->get("/projects/" + std::to_string(project)).json().at("data").as_object();
  EXPECT_FALSE(p.contains("rounding_mode"));
  const json::object l = api->get("/logs/" + std::to_string(log)).json().at("data").as_object();
  EXPECT_FALSE(l.contains("billable"));
}

TEST_F(Billing, EveryIntervalAndModeIsAccepted)
{
  // 4 modes times 7 intervals make 28 PUTs to one project, each replacing the last. The mode
  // "none" is accepted with an interval too.
  for (const char* mode : {"none", "up", "nearest", "down"})
    for (int minutes : {1, 5, 6, 10, 15, 30, 60}) {
      const HttpResult r = api->put(projectPath(project), rule(mode, minutes, "entry", true));
      EXPECT_EQ(r.status, 200u) << mode << " " << minutes << " " << r.body;
    }
}

TEST_F(Billing, BadValuesAreRefusedNamingTheField)
{
  // Covers a key that is absent, as opposed to one that is null or holds a bad value.
  json::object noScope = rule("up", 15, "entry", true);
  noScope.erase("rounding_scope");
  // The last member is a fragment searched for in the message, so a list of allowed values may be
  // cut short, as in "1, 5, 6, 10".
  struct Case {
    std::string path;
    json::value body;
    std::string says;
  } cases[] = {
      {projectPath(project), rule("ceil", 15, "entry", true), "Rounding must be one of: none"},
      {projectPath(project), rule(" ", 15, "entry", true), "Rounding is required"},
      {projectPath(project), rule("up", 7, "entry", true), "Rounding interval must be one of: 1, 5, 6, 10"},
      {projectPath(project), rule("up", 0, "entry", true), "Rounding interval must be one of"},
      {projectPath(project), rule("up", 15.5, "entry", true), "Rounding interval must be a whole number"},
      {projectPath(project), rule("up", nullptr, "entry", true), "Rounding interval is required"},
      {projectPath(project), rule("up", 15, "week", true), "Rounding scope must be one of: entry"},
      {projectPath(project), noScope, "Rounding scope is required"},
      {projectPath(project), rule("up", 15, "entry", "yes"), "Billable by default must be true or false"},
      {projectPath(project), rule("up", 15, "entry", 1), "Billable by default must be true or false"},
      {logPath(log), json::object{{"billable", "true"}}, "Billable must be true or false"},
      {logPath(log), json::object{}, "Billable is required"},
  };
  // A blank mode and null minutes count as missing ("is required"), while 15.5 and 7 fail for
  // different reasons: one is not whole, the other not an allowed interval.
  for (const Case& c : cases) {
    const HttpResult r = api->client().request("PUT", "/api" + c.path, json::serialize(c.body), account.token);
    EXPECT_EQ(r.status, 422u) << c.path << " " << json::serialize(c.body) << " " << r.body;
    EXPECT_NE(r.message().find(c.says), std::string::npos) << json::serialize(c.body) << " " << r.body;
  }
  // Valid JSON that is not an object gets 400, not the 422 of a bad field.
  EXPECT_EQ(api->client().request("PUT", "/api" + logPath(log), "[true]", account.token).status, 400u);
  // Every fault of a body at once, each by its label.
  const HttpResult all = api->put(projectPath(project), rule("ceil", 7, "week", "no"));
  ASSERT_EQ(all.status, 422u) << all.body;
  // One error for each of "ceil", 7, "week" and "no"; stopping at the first fault would give 1.
  EXPECT_EQ(all.json().at("errors").as_array().size(), 4u) << all.body;
  // All the refused bodies went to this one project and log, so a single one stored by mistake
  // would show up here.
  EXPECT_EQ(billing(), (json::object{{"projects", json::array{}}, {"logs", json::array{}}}));

}

TEST_F(Billing, AnotherUsersOrAMissingRecordIsNotFound)
{
  const Account other = signUp(TestServer::shared(), "other");
  const Api theirs(TestServer::shared(), other.token);
  // The owner's rows exist first, so that a leak to the other account or an overwrite by it has
  // something to show.
  ASSERT_EQ(api->put(projectPath(project), rule("down", 30, "total", true)).status, 200u);
  ASSERT_EQ(api->put(logPath(log), json::object{{"billable", false}}).status, 200u);

  // Another user's project, an unknown id and an id that is no number all get the same status. The
  // body sent is a valid one, so the 404 comes from the path.
  for (const std::string& path : {projectPath(project), projectPath(987654321), std::string("/projects/abc/billing")}) {
    const HttpResult r = theirs.put(path, rule("up", 5, "entry", true));
    EXPECT_EQ(r.status, 404u) << path << " " << r.body;
  }
  for (const std::string& path : {logPath(log), logPath(987654321), std::string("/logs/0/billing")}) {
    const HttpResult r = theirs.put(path, json::object{{"billable", true}});
    EXPECT_EQ(r.status, 404u) << path << " " << r.body;
  }
  // The other account sees none of it, and changed none of it.
  EXPECT_EQ(theirs.get("/billing").json().at("data"),
            (json::object{{"projects", json::array{}}, {"logs", json::array{}}}));
  const json::object mine = billing();
  // The other account sent "up" and true, so "down" here and false below can only be the owner's
  // values.
  EXPECT_EQ(mine.at("projects").at(0).at("rounding_mode"), "down");
  EXPECT_EQ(mine.at("logs").at(0).at("billable"), false);
  // Signed out: no billing at all.
  EXPECT_EQ(Api(TestServer::shared()).get("/billing").status, 401u);
}

TEST_F(Billing, RowsGoWithTheirLogAndProject)
{
  // Deleted on its own further down, while the fixture's log goes only through its project; the
  // log under the other project must outlive both.
  const auto second = dataId(api->post("/logs", logJson(project, 60, "2024-3-6")));
  const auto elsewhere = dataId(api->post("/projects", projectJson("Other", nullptr)));
  const auto elsewhereLog = dataId(api->post("/logs", logJson(elsewhere, 60, "2024-3-6")));
  ASSERT_EQ(api->put(projectPath(project), rule("up", 15, "entry", false)).status, 200u);
  ASSERT_EQ(api->put(projectPath(elsewhere), rule("down", 60, "total", true)).status, 200u);
  for (auto id : {log, second, elsewhereLog})
    ASSERT_EQ(api->put(logPath(id), json::object{{"billable", true}}).status, 200u);

  ASSERT_EQ(api->del("/logs/" + std::to_string(second)).status, 200u);
  // Three choices were set and one log deleted, which leaves 2.
  EXPECT_EQ(billing().at("logs").as_array().size(), 2u);

  // The project takes its rule and its logs' choices with it.
  ASSERT_EQ(api->del("/projects/" + std::to_string(project)).status, 200u);
  const json::object left = billing();
  // Exact lists catch both a row left behind and one deleted too many.
  EXPECT_EQ(left.at("projects"), (json::array{json::object{{"project_id", elsewhere},
                                                            {"rounding_mode", "down"},
                                                            {"rounding_minutes", 60},
                                                            {"rounding_scope", "total"},
                                                            {"billable_default", true}}}));
  EXPECT_EQ(left.at("logs"), (json::array{json::object{{"log_id", elsewhereLog}, {"billable", true}}}));
}

} // namespace
} // namespace brivane::test
