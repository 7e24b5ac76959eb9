// The client address behind a trusted proxy, as the per-address limits see
// it: the proxy's own X-Forwarded-For entry, never one the client wrote.
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brivane::test {
namespace {

// A sign-in with the given X-Forwarded-For lines, sent as they are (one
// header line each, in order); answers the status.
unsigned signInWithLines(const HttpsClient& c, const std::vector<std::string>& lines)
{
  const std::string body = R"({"email":"nobody@example.com","password":"wrong"})";
  std::string bytes = "POST /api/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                      "Connection: close\r\nContent-Length: " +
                      std::to_string(body.size()) + "\r\n";
  for (const std::string& line : lines)
    bytes += "X-Forwarded-For: " + line + "\r\n";
  bytes += "\r\n" + body;
  const std::string answer = c.raw(bytes);
  return answer.size() > 12 ? static_cast<unsigned>(std::stoul(answer.substr(9, 3))) : 0u;
}

TEST(Proxy, AnAddressTheClientWroteDoesNotEscapeTheLimit)
{
  TestServer server([](Settings& s) {
    s.trustProxy = true;
    s.authRateLimit = 3;
  });
  const HttpsClient c = server.client();
  struct Case {
    const char* name;
    // The lines of the i-th request: what the client sent, then what the proxy added.
    std::vector<std::string> (*lines)(int i);
  } cases[] = {
      // HAProxy's forwardfor: the client's own line stays, the proxy's comes after it.
      {"a spoofed first line",
       [](int i) { return std::vector<std::string>{"203.0.113." + std::to_string(i), "198.51.100.4"}; }},
      // nginx's $proxy_add_x_forwarded_for: the proxy appends to the client's line.
      {"spoofed entries before the proxy's",
       [](int i) { return std::vector<std::string>{"203.0.113." + std::to_string(i) + ", 198.51.100.5"}; }},
      // Addresses of one IPv6 /64 are one subscriber.
      {"a new address of the same /64 each time",
       [](int i) { return std::vector<std::string>{"2001:db8:7:7::" + std::to_string(i + 1)}; }},
  };
  for (const Case& k : cases) {
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(signInWithLines(c, k.lines(i)), 401u) << k.name << " #" << i;
    EXPECT_EQ(signInWithLines(c, k.lines(3)), 429u) << k.name;
  }
  // Another address the proxy saw has its budget of its own.
  EXPECT_EQ(signInWithLines(c, {"198.51.100.4", "198.51.100.6"}), 401u);
  EXPECT_EQ(signInWithLines(c, {"2001:db8:7:8::1"}), 401u);
}

} // namespace
} // namespace brivane::test
