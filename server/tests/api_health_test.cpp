// /api/health says what it is: a Brivane service and the protocol it speaks,
// in its ready answer and in every answer that reports a problem.
#include "api/health.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

namespace brivane::test {
namespace {
namespace json = boost::json;

// Checks the health answer twice: by calling healthAnswer directly for four database states, then
// by a request to the running test server, which must report a ready database. In the direct test
// the row's status drives the rest: result is true exactly when it is 200, and a message appears
// exactly when it is not.
TEST(Health, EveryAnswerNamesTheServiceAndItsProtocol)
{
  const struct {
    DbHealth state;
    unsigned status;
    const char* database;
  } cases[] = {
      {DbHealth::Ready, 200, "ready"},
      {DbHealth::Unreachable, 503, "unreachable"},
      {DbHealth::NotWritable, 503, "not-writable"},
      {DbHealth::Damaged, 503, "damaged"},
  };
  for (const auto& c : cases) {
    // Asked in Turkish, yet the service and database words are expected unchanged: they are fixed
    // tokens, not translated text.
    const Response r = healthAnswer(c.state, Language::Turkish);
    EXPECT_EQ(r.status, c.status) << c.database;
    const json::object body = json::parse(r.text()).as_object();
    EXPECT_EQ(body.at("service"), "brivane") << c.database;
    // Stops the test on a wrong kind, because as_int64() below needs an integer value.
    ASSERT_TRUE(body.at("protocol").is_int64()) << c.database << ": the version is a number, not a text";
    EXPECT_EQ(body.at("protocol").as_int64(), 1) << c.database;
    EXPECT_EQ(body.at("database"), c.database);
    EXPECT_EQ(body.at("result"), c.status == 200);
    EXPECT_EQ(body.contains("message"), c.status != 200) << c.database;
  }
}

TEST(Health, ARealAnswerCarriesServiceAndProtocol)
{
  const HttpResult r = TestServer::shared().client().request("GET", "/api/health");
  ASSERT_EQ(r.status, 200u) << r.body;
  const json::value body = r.json();
  EXPECT_EQ(body.at("service"), "brivane");
  EXPECT_EQ(body.at("protocol"), 1);
  EXPECT_EQ(body.at("result"), true);
  EXPECT_EQ(body.at("database"), "ready");
}

} // namespace
} // namespace brivane::test
