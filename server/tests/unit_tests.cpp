// In-process checks of the pieces whose faults the HTTPS tests would only
// show indirectly.
#include "http/client_address.hpp"
#include "api/json_util.hpp"
#include "api/list_cache.hpp"
#include "http/rate_limiter.hpp"
#include "db/json_text.hpp"
#include "db/suggestions.hpp"
#include "http/router.hpp"
#include "settings.hpp"
#include "api/validation.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace brivane {
namespace {

// Days without leading zeros are padded, a time after the day is dropped, and the calendar is
// checked. 1900 is divisible by 100 but not by 400, so it has no 29 February, while 2024 has one.
// A nullptr marks a text that must be refused.
TEST(Dates, DaysAreNormalisedAndChecked)
{
  const std::pair<const char*, const char*> cases[] = {
      {"2024-3-5", "2024-03-05"},     {"2024-03-05", "2024-03-05"}, {"2024-12-31", "2024-12-31"},
      {"2024-2-29", "2024-02-29"},    {"2024-3-5T14:30:00.000Z", "2024-03-05"}, {"2024-03-05 14:30:00", "2024-03-05"},
      {"2023-2-29", nullptr},         {"2024-13-1", nullptr},       {"2024-0-10", nullptr},
      {"2024-4-31", nullptr},         {"24-3-5", nullptr},          {"2024/3/5", nullptr},
      {"2024-3-5; DROP", nullptr},    {"", nullptr},                {"1900-2-29", nullptr},
  };
  for (const auto& [in, out] : cases) {
    const auto got = normaliseDay(in);
    if (out)
      EXPECT_EQ(got.value_or("<none>"), out) << in;
    else
      EXPECT_FALSE(got) << in;
  }
}

// Stricter about the day than normaliseDay: "2024-3-5" without leading zeros is padded there but
// refused here. The time may be absent, may stop at the minutes, and may carry a fraction or an
// offset, yet an hour of 25 fails.
TEST(Dates, ProjectDateTimesAsTheClientWritesThem)
{
  for (const char* ok : {"2024-03-05T00:00:00.000", "2024-03-05T00:00:00.000Z", "2024-03-05T00:00:00.000123",
                         "2024-03-05", "2024-03-05 10:00", "2024-03-05T10:00:00+02:00"})
    EXPECT_TRUE(isIsoDateTime(ok)) << ok;
  for (const char* bad : {"2024-3-5T00:00:00.000", "2024-02-30T00:00:00.000", "yesterday", "2024-03-05T25"})
    EXPECT_FALSE(isIsoDateTime(bad)) << bad;
}

// The client's own masking of an author's address (what the suggestion list shows).
std::string clientMask(const std::string& email)
{
  // The dot is looked for in the whole address, so one in the local part is enough to pass this
  // check.
  if (email.find('@') == std::string::npos || email.find('.') == std::string::npos)
    return "Anonym";
  std::string local = email.substr(0, email.find('@'));
  const std::string domain = email.substr(email.find('@') + 1);
  const auto dot = domain.find('.');
  // Searching from dot + 1 finds the end of the domain's second label; npos means that label is
  // the last one.
  const auto next = domain.find('.', dot + 1);
  // For "x.yz.w" dot is 1 and next is 4, so 4 - 1 - 1 = 2 characters are taken and piece is "yz".
  // For "x.yz" there is no further dot and the piece runs to the end, again "yz".
  const std::string piece = domain.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1);
  // The last two characters give way to five stars: "abcdefg" becomes "abcde*****", and "jo"
  // becomes stars alone.
  local = local.substr(0, local.size() - 2) + "*****";
  return local + "@*****." + piece;
}

// The client masks whatever address it receives, so an address already masked by maskEmail passes
// through the masking twice. Both ways must end in the same text, or the suggestion list would
// look different from one built on full addresses.
TEST(Suggestions, MaskedAddressShowsLikeTheFullOne)
{
  for (const char* email : {"abcdefg@x.yz", "abcdefg@x.yz.w", "jo@mail.example.com", "first.last@sub.domain.org"}) {
    const auto masked = db::suggestions::maskEmail(email);
    // Ends the test on an empty result, since the lines below dereference it.
    ASSERT_TRUE(masked) << email;
    EXPECT_EQ(clientMask(*masked), clientMask(email)) << email << " -> " << *masked;
    // The complete local part must not occur anywhere in the masked address; the comparison above
    // would also hold if maskEmail returned its input unchanged.
    EXPECT_EQ(masked->find(std::string(email).substr(0, std::string(email).find('@'))), std::string::npos);
  }
  // Without a dot there is no masked form, and the result is empty rather than a partly masked
  // text.
  EXPECT_FALSE(db::suggestions::maskEmail("nodot@localhost"));
}

// The refused texts cover a domain without a dot, an empty local part, a doubled @, a space, and a
// dot at either end of the domain. The one with a line break matters for mail, where a line break
// ends a header and what follows would be read as another.
TEST(Emails, PlausibleAndNormalised)
{
  EXPECT_TRUE(isPlausibleEmail("a@b.co"));
  for (const char* bad : {"a@b", "@b.co", "a@@b.co", "a b@c.de", "a@.de", "a@de.", "a@b.co\r\nBcc: x@y.z"})
    EXPECT_FALSE(isPlausibleEmail(bad)) << bad;
  // Blanks and line ends around the address are cut, and the local part is folded to lower case as
  // well as the domain.
  EXPECT_EQ(normaliseEmail("  Foo.Bar@Example.COM \n"), "foo.bar@example.com");
}

// The text has as few digits as still identify the same double, so 0.1 does not turn into a long
// row of decimals. Whole amounts get no decimal point, large ones no exponent, and negative zero
// loses its sign.
TEST(Amounts, ShortestTextThatReadsBack)
{
  const std::pair<double, const char*> cases[] = {{45.5, "45.5"}, {-20, "-20"}, {0.1, "0.1"}, {-0.0, "0"},
                                                  {1500, "1500"}, {1234567.89, "1234567.89"}};
  for (const auto& [v, text] : cases)
    EXPECT_EQ(db::formatAmount(v), text);
}

// A placeholder stands for exactly one path segment, and the matched segments are returned in the
// order of the placeholders. A trailing slash makes no difference to the match.
TEST(Routing, SegmentsTrailingSlashesAndMethods)
{
  Router r;
  r.add(Method::Get, "/projects", [](RouteContext&) { return Response{}; });
  r.add(Method::Get, "/projects/{}", [](RouteContext&) { return Response{}; });
  r.add(Method::Get, "/exports/{}/{}", [](RouteContext&) { return Response{}; });
  EXPECT_TRUE(r.match(Method::Get, "/projects").handler);
  EXPECT_TRUE(r.match(Method::Get, "/projects/").handler);
  const auto one = r.match(Method::Get, "/projects/42/");
  ASSERT_TRUE(one.handler);
  // The slash after 42 does not become part of the parameter, nor does it add an empty second one.
  EXPECT_EQ(one.params, std::vector<std::string>{"42"});
  EXPECT_EQ(r.match(Method::Get, "/exports/abc/file.csv").params, (std::vector<std::string>{"abc", "file.csv"}));
  const auto wrongMethod = r.match(Method::Post, "/projects/42");
  EXPECT_FALSE(wrongMethod.handler);
  // The path matches a route registered for another method. pathKnown keeps that apart from an
  // unknown path, so a caller can answer the two differently.
  EXPECT_TRUE(wrongMethod.pathKnown);
  // Three segments fit neither "/projects/{}", which has two, nor "/exports/{}/{}", whose first
  // segment differs.
  const auto unknown = r.match(Method::Get, "/projects/42/logs");
  EXPECT_FALSE(unknown.handler);
  EXPECT_FALSE(unknown.pathKnown);
}

TEST(Settings, CommandLineBeatsEnvironmentBeatsDefault)
{
  ::setenv("BRIVANE_EXPORT_TTL", "120", 1);
  ::setenv("BRIVANE_LISTEN", "0.0.0.0:9000", 1);
  // The listen address is given in both places and the command line's must win, the export time
  // comes from the environment alone, and the Argon2 memory is left to its default.
  auto p = parseCommandLine({"brivane-server", "--data-dir", "/tmp/x", "--listen", "127.0.0.1:0"});
  ::unsetenv("BRIVANE_EXPORT_TTL");
  ::unsetenv("BRIVANE_LISTEN");
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.settings.listenHost, "127.0.0.1");
  // Port 0 is accepted as a value; binding to it lets the system choose a free port.
  EXPECT_EQ(p.settings.listenPort, 0);
  EXPECT_EQ(p.settings.exportTtlSeconds, 120);
  EXPECT_EQ(p.settings.argon2MemoryMiB, 64u);
  // The form with an equals sign works like two separate arguments, and the brackets that part an
  // IPv6 host from its port are not kept in the host.
  EXPECT_EQ(parseCommandLine({"brivane-server", "--data-dir=/d", "--listen=[::1]:8443"}).settings.listenHost, "::1");

  // The limits an operator is most likely to tune.
  ::setenv("BRIVANE_SMTP_TIMEOUT", "7", 1);
  p = parseCommandLine({"brivane-server", "--data-dir", "/d", "--max-connections-per-address", "8",
                        "--reset-failures-per-hour", "3", "--hash-threads", "2", "--reset-mails-per-hour", "2"});
  ::unsetenv("BRIVANE_SMTP_TIMEOUT");
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.settings.smtp.timeoutSeconds, 7u);
  EXPECT_EQ(p.settings.maxConnectionsPerAddress, 8u);
  EXPECT_EQ(p.settings.resetFailuresPerHour, 3u);
  EXPECT_EQ(p.settings.hashThreads, 2u);
  // Set neither on the command line nor in the environment, so this is the default, unaffected by
  // the neighbouring limits that were changed.
  EXPECT_EQ(p.settings.loginFailuresPerHour, 100u);
  EXPECT_EQ(p.settings.resetMailsPerHour, 2u);
}

// Unusable values must give an error instead of being replaced by a default. The table checks that
// there is some error, not its wording, so a row must not contain a second mistake that would hide
// the one it is for.
TEST(Settings, RefusesWhatItCannotHonour)
{
  const std::vector<std::vector<std::string>> bad = {
      {"brivane-server"},                                                // no data dir
      {"brivane-server", "--data-dir", "/d", "--argon2-memory", "18"},   // below OWASP's floor
      {"brivane-server", "--data-dir", "/d", "--argon2-iterations", "1"},
      {"brivane-server", "--data-dir", "/d", "--listen", "localhost"},
      {"brivane-server", "--data-dir", "/d", "--tls-cert", "c.pem"},     // key missing
      {"brivane-server", "--data-dir", "/d", "--min-app-version", "1.2"},
      {"brivane-server", "--data-dir", "/d", "--frobnicate"},
      {"brivane-server", "--data-dir"},
      {"brivane-server", "--data-dir", "/d", "--smtp-timeout", "0"},     // would wait forever
      {"brivane-server", "--data-dir", "/d", "--max-connections", "0"},
      {"brivane-server", "--data-dir", "/d", "--login-failures-per-hour", "0"},
  };
  for (const auto& args : bad)
    EXPECT_NE(parseCommandLine(args).error, "") << args.back();
  // Help is recognised without a data directory, although a bare command line is refused for
  // lacking one.
  EXPECT_TRUE(parseCommandLine({"brivane-server", "--help"}).showHelp);
  for (const char* option : {"--listen", "--data-dir", "--database", "--tls-cert", "--tls-key", "--smtp-host",
                             "--export-ttl", "--auth-rate-limit", "--log-level", "BRIVANE_DATABASE"})
    EXPECT_NE(helpText().find(option), std::string::npos) << option;
}

// A limit of 3 lets three calls through at once, each returning 0, and the fourth gets a positive
// wait. Budgets are kept per pair of endpoint and address, so changing either one starts with a
// fresh budget.
TEST(RateLimits, BurstThenWait)
{
  RateLimiter limiter(3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(limiter.acquire("login", "10.0.0.1"), 0u);
  // Checks that there is a wait, not how long it is.
  EXPECT_GT(limiter.acquire("login", "10.0.0.1"), 0u);
  EXPECT_EQ(limiter.acquire("login", "10.0.0.2"), 0u);       // per address
  EXPECT_EQ(limiter.acquire("check-email", "10.0.0.1"), 0u); // per endpoint
}

// The rightmost entry of the last line that has any is the one that counts, and if it cannot be
// read as an address the result is the peer. A line of blanks holds no entry and is passed over,
// but a trailing comma leaves an empty last entry, which does count and leads to the peer.
TEST(ForwardedAddress, TheProxysOwnEntryOrThePeer)
{
  // Appears in none of the header lines below, so a result equal to it can only come from the
  // fallback.
  const std::string peer = "10.0.0.7";
  struct Case {
    const char* name;
    // The views point into string literals, which live as long as the program, so the table may
    // keep them.
    std::vector<std::string_view> lines;
    const char* expected;
  } cases[] = {
      {"no header", {}, "10.0.0.7"},
      {"one entry", {"198.51.100.4"}, "198.51.100.4"},
      {"nginx appends to the client's line", {"203.0.113.9, 198.51.100.4"}, "198.51.100.4"},
      // HAProxy's forwardfor adds a line of its own after the client's.
      {"the client's line first, the proxy's last", {"203.0.113.9", "198.51.100.4"}, "198.51.100.4"},
      {"several entries in several lines", {"203.0.113.9, 203.0.113.10", "192.0.2.1, 198.51.100.4"}, "198.51.100.4"},
      {"a blank last line adds no entry", {"198.51.100.4", "  "}, "198.51.100.4"},
      {"spaces and tabs around", {" \t198.51.100.4 \t"}, "198.51.100.4"},
      {"IPv4 with a port", {"198.51.100.4:5123"}, "198.51.100.4"},
      {"IPv6", {"2001:db8::1"}, "2001:db8::1"},
      {"IPv6 in brackets with a port", {"[2001:db8::1]:443"}, "2001:db8::1"},
      {"IPv6 in brackets", {"[2001:DB8::1]"}, "2001:db8::1"},
      {"IPv4-mapped IPv6", {"::ffff:198.51.100.4"}, "198.51.100.4"},
      // Whatever the rightmost entry is, an entry further left never stands in for it.
      {"unknown", {"198.51.100.4, unknown"}, "10.0.0.7"},
      {"trailing comma", {"198.51.100.4,"}, "10.0.0.7"},
      {"garbage", {"198.51.100.4", "<script>"}, "10.0.0.7"},
      {"a host name", {"proxy.example.com"}, "10.0.0.7"},
      {"out-of-range octet", {"198.51.100.256"}, "10.0.0.7"},
      {"port without brackets on IPv6", {"2001:db8::1:443x"}, "10.0.0.7"},
      {"unclosed bracket", {"[2001:db8::1"}, "10.0.0.7"},
      {"bracketed IPv4", {"[198.51.100.4]:80"}, "10.0.0.7"},
      {"empty port", {"198.51.100.4:"}, "10.0.0.7"},
      {"overlong", {std::string_view("1111111111111111111111111111111111111111111111111111111111111111111111")},
       "10.0.0.7"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(forwardedAddress(c.lines, peer), c.expected) << c.name;
}

// The key keeps the first four groups of an IPv6 address, 64 of its 128 bits, and drops the rest.
// An IPv4 address stays whole, also when it arrives in IPv6-mapped form, and a text that is no
// address is returned unchanged.
TEST(ForwardedAddress, LimitsCountIPv6ByItsSlash64)
{
  const std::pair<const char*, const char*> cases[] = {
      {"198.51.100.4", "198.51.100.4"},
      {"::ffff:198.51.100.4", "198.51.100.4"},
      {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
      {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
      {"::1", "::/64"},
      {"not an address", "not an address"},
  };
  for (const auto& [address, key] : cases)
    EXPECT_EQ(limitKey(address), key) << address;
  // Two addresses of one /64 share a budget; the neighbouring /64 has its own.
  RateLimiter limiter(1);
  // With a limit of 1, the first call uses up the budget of 2001:db8:1:2::/64. The second address
  // has the same key and must wait, while the group 3 in the last line makes another key.
  EXPECT_EQ(limiter.acquire("login", limitKey("2001:db8:1:2::1")), 0u);
  EXPECT_GT(limiter.acquire("login", limitKey("2001:db8:1:2::ffff")), 0u);
  EXPECT_EQ(limiter.acquire("login", limitKey("2001:db8:1:3::1")), 0u);
}

// The same key is given twice, as a top-level member and as an entry of "fields", and the entry
// must win.
TEST(Fields, PairsWinOverTopLevelKeys)
{
  FieldReader f(boost::json::object{{"name", "top"},
                                    {"fields", boost::json::array{{{"key", "name"}, {"value", "pair"}},
                                                                  {{"key", "price"}, {"value", "12.5"}}}}});
  EXPECT_EQ(f.text(field::clientName, 10).value_or(""), "pair");
  // The pair carries "12.5" as text, and it is still read as a number.
  EXPECT_EQ(f.number(field::amount).value_or(0), 12.5);
  // An absent field reads as empty and is not an error in itself, so finish() still passes
  // afterwards.
  const Field missing{"missing", "Missing", "Eksik"};
  EXPECT_FALSE(f.text(missing, 10));
  EXPECT_NO_THROW(f.finish());
  // A number where text is expected does not throw while being read. The fault is kept until
  // finish(), so finish() has to be called after the reads or the fault goes unnoticed.
  FieldReader g(boost::json::object{{"name", 5}});
  (void)g.text(field::clientName, 10);
  EXPECT_THROW(g.finish(), HttpError);
}

// A text is found only under the same user, list and revision it was stored with. There is one
// slot per user and list, so storing a newer revision replaces the older text instead of standing
// beside it.
TEST(ListCache, KeepsOneTextPerUserAndListForItsRevision)
{
  using Kind = ListCache::Kind;
  // Large enough for all texts stored here, so a miss below comes from the key or the revision and
  // not from eviction.
  ListCache cache(1000);
  auto text = [](char c, std::size_t n = 100) { return std::make_shared<const std::string>(n, c); };
  cache.store(1, Kind::Transactions, 5, text('a'));
  cache.store(1, Kind::Clients, 5, text('b'));
  cache.store(2, Kind::Transactions, 5, text('c'));
  ASSERT_TRUE(cache.find(1, Kind::Transactions, 5));
  EXPECT_EQ(*cache.find(1, Kind::Transactions, 5), std::string(100, 'a'));
  EXPECT_EQ(*cache.find(1, Kind::Clients, 5), std::string(100, 'b'));
  EXPECT_EQ(*cache.find(2, Kind::Transactions, 5), std::string(100, 'c'));
  // Another revision (a write happened) or another list is a miss.
  EXPECT_FALSE(cache.find(1, Kind::Transactions, 6));
  // An older revision misses too: the match is exact, not "at least as new".
  EXPECT_FALSE(cache.find(1, Kind::Transactions, 4));
  EXPECT_FALSE(cache.find(1, Kind::Logs, 5));
  EXPECT_FALSE(cache.find(3, Kind::Transactions, 5));

  // A slow reader of an older revision does not replace a newer text.
  cache.store(1, Kind::Transactions, 7, text('n'));
  cache.store(1, Kind::Transactions, 6, text('o'));
  EXPECT_FALSE(cache.find(1, Kind::Transactions, 6));
  EXPECT_EQ(*cache.find(1, Kind::Transactions, 7), std::string(100, 'n'));
  // User 1 has transactions and clients, user 2 has transactions: three slots of 100 bytes each,
  // 300 in all. Revision 7 took the place of revision 5, and the refused revision 6 left nothing
  // behind.
  EXPECT_EQ(cache.entries(), 3u);
  EXPECT_EQ(cache.bytes(), 300u);
}

// Both find and store count as use, so the order of the calls below decides which entry goes.
TEST(ListCache, DropsTheLeastRecentlyUsedBeyondItsBudget)
{
  using Kind = ListCache::Kind;
  ListCache cache(250);
  auto text = [](std::size_t n) { return std::make_shared<const std::string>(n, 'x'); };
  cache.store(1, Kind::Logs, 1, text(100));
  cache.store(2, Kind::Logs, 1, text(100));
  ASSERT_TRUE(cache.find(1, Kind::Logs, 1)); // 1 is now the most recent
  // Two texts take 200 bytes and a third would make 300, over the budget of 250. Dropping one
  // brings it back to 200; it is user 2's, because the find above refreshed user 1's.
  cache.store(3, Kind::Logs, 1, text(100));
  EXPECT_TRUE(cache.find(1, Kind::Logs, 1));
  EXPECT_FALSE(cache.find(2, Kind::Logs, 1));
  EXPECT_TRUE(cache.find(3, Kind::Logs, 1));
  EXPECT_LE(cache.bytes(), 250u);
  // A text larger than the whole budget is not kept and evicts nothing.
  cache.store(4, Kind::Logs, 1, text(251));
  EXPECT_FALSE(cache.find(4, Kind::Logs, 1));
  EXPECT_EQ(cache.entries(), 2u);
  // Replacing an entry frees its old size.
  cache.store(3, Kind::Logs, 2, text(10));
  // User 1's 100 bytes plus the new 10 of user 3; had the old text still been counted, the sum
  // would be 210.
  EXPECT_EQ(cache.bytes(), 110u);

  // A budget of 0 turns the cache off: even a text of one byte is larger than the whole budget, so
  // storing is harmless and each lookup misses.
  ListCache none(0);
  none.store(1, Kind::Logs, 1, text(1));
  EXPECT_FALSE(none.find(1, Kind::Logs, 1));
}

} // namespace
} // namespace brivane
