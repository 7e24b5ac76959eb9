// The names --tls-name adds to the local CA's server certificate: which
// texts are addresses, which are host names, which are mistakes, and how the
// option, its environment variable and --tls-cert go together.
#include "security/tls_names.hpp"
#include "settings.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace brivane::test {
namespace {

// Each row gives a text and the certificate entry parseTlsName must make of it. Host names are
// folded to lower case and lose one trailing dot, so "Home-Server.LAN." becomes
// "DNS:home-server.lan". Addresses take their shortest form, and brackets are accepted around IPv6
// but not around IPv4.
TEST(TlsNameParsing, AddressesHostNamesAndMistakes)
{
  struct Case {
    const char* text;
    const char* san; // "" when refused
  } cases[] = {
      {"crm.example.com", "DNS:crm.example.com"},
      {"nas", "DNS:nas"},
      {"Home-Server.LAN.", "DNS:home-server.lan"}, // one host however it is spelled
      {"xn--bcher-kva.example", "DNS:xn--bcher-kva.example"},
      {"192.168.1.20", "IP:192.168.1.20"},
      {"2001:DB8:0:0::5", "IP:2001:db8::5"}, // the canonical form, so a re-spelling is no change
      {"[fe80::1]", "IP:fe80::1"},
      {"::ffff:10.0.0.1", "IP:::ffff:10.0.0.1"},
      {"", ""},
      {"bad_name.lan", ""},
      {"name with space", ""},
      {"-nas.lan", ""},
      {"nas-.lan", ""},
      {"nas..lan", ""},
      {".", ""},
      {"*.example.com", ""},
      {"nas.lan:8443", ""},
      {"https://nas.lan", ""},
      {"192.168.1.300", ""}, // a mistyped address is not a host name
      {"10.0.0", ""},
      {"[192.168.1.20]", ""},
      {"[2001:db8::5", ""},
      {"2001:db8::5::1", ""},
      {"a,b", ""},
  };
  for (const Case& c : cases) {
    const TlsNameParse parsed = parseTlsName(c.text);
    // The first character decides the branch: an empty san marks a row that must be refused.
    if (*c.san) {
      // An assertion that ends the test, because the next line dereferences the optional.
      ASSERT_TRUE(parsed.name.has_value()) << c.text << ": " << parsed.error;
      EXPECT_EQ(parsed.name->san(), c.san) << c.text;
      EXPECT_EQ(parsed.error, "") << c.text;
    } else {
      // The streamed text is evaluated only when the expectation fails, which is just when the
      // optional holds a name to dereference.
      EXPECT_FALSE(parsed.name.has_value()) << c.text << " was taken as " << parsed.name->san();
      EXPECT_NE(parsed.error.find(std::string("\"") + c.text + "\""), std::string::npos)
          << "the refusal names what was refused: " << parsed.error;
    }
  }
  // DNS allows 63 octets in a label. The 64 letters are one too many, and substr(1) leaves exactly
  // 63, so both sides of the limit are tried.
  const std::string longLabel(64, 'a');
  EXPECT_FALSE(parseTlsName(longLabel + ".lan").name);
  EXPECT_TRUE(parseTlsName(longLabel.substr(1) + ".lan").name);
}

// Duplicates are judged on the normalised name, not on the text typed: "LOCALHOST" and "0:0::1"
// fall together with the defaults localhost and ::1, so three extra names add just nas.lan.
TEST(TlsNameParsing, TheDefaultNamesAreNotRepeated)
{
  const std::vector<TlsName> extra{*parseTlsName("LOCALHOST").name, *parseTlsName("0:0::1").name,
                                   *parseTlsName("nas.lan").name};
  const std::set<TlsName> names = serverCertificateNames(extra);
  std::vector<std::string> sans;
  for (const TlsName& n : names)
    sans.push_back(n.san());
  // The expected order is the set's own: DNS names come before addresses. A change to how TlsName
  // compares shows up here even if the names stay the same.
  EXPECT_EQ(sans, (std::vector<std::string>{"DNS:localhost", "DNS:nas.lan", "IP:127.0.0.1", "IP:::1"}));
}

TEST(TlsNameSettings, RepeatedEnvironmentAndRefused)
{
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* environment; // BRIVANE_TLS_NAMES, nullptr: unset
    std::vector<std::string> sans;
    const char* errorHas; // "" when accepted
  } cases[] = {
      {"repeated", {"--tls-name", "nas.lan", "--tls-name=10.0.0.2"}, nullptr, {"DNS:nas.lan", "IP:10.0.0.2"}, ""},
      {"from the environment", {}, " nas.lan, 10.0.0.2,,::1 ", {"DNS:nas.lan", "IP:10.0.0.2", "IP:::1"}, ""},
      {"the command line wins", {"--tls-name", "crm.lan"}, "nas.lan,10.0.0.2", {"DNS:crm.lan"}, ""},
      {"none", {}, nullptr, {}, ""},
      {"a bad name", {"--tls-name", "nas.lan", "--tls-name", "bad_name"}, nullptr, {}, "bad_name"},
      {"a bad name in the environment", {}, "nas.lan,192.168.1.300", {}, "192.168.1.300"},
      {"with the operator's certificate", {"--tls-cert", "c.pem", "--tls-key", "k.pem", "--tls-name", "nas.lan"},
       nullptr, {}, "--tls-cert"},
      {"the environment's names with the operator's certificate", {"--tls-cert", "c.pem", "--tls-key", "k.pem"},
       "nas.lan", {}, "--tls-cert"},
      {"behind a TLS proxy", {"--plain-http", "--tls-name", "nas.lan"}, nullptr, {}, "--plain-http"},
  };
  for (const Case& c : cases) {
    // The variable is set just before parsing and removed right after it, so a row with nullptr
    // does not inherit the value of the row before.
    if (c.environment)
      ::setenv("BRIVANE_TLS_NAMES", c.environment, 1);
    // A data directory is part of each command line because parsing refuses one without it, which
    // would hide the error a row is after.
    std::vector<std::string> args{"brivane-server", "--data-dir", "/d"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ParsedCommandLine parsed = parseCommandLine(args);
    ::unsetenv("BRIVANE_TLS_NAMES");
    // A refused row checks just that the message contains the given piece; the settings of a
    // failed parse are not looked at.
    if (*c.errorHas) {
      EXPECT_NE(parsed.error.find(c.errorHas), std::string::npos) << c.what << ": " << parsed.error;
      continue;
    }
    EXPECT_EQ(parsed.error, "") << c.what;
    std::vector<std::string> sans;
    for (const TlsName& n : parsed.settings.tlsNames)
      sans.push_back(n.san());
    EXPECT_EQ(sans, c.sans) << c.what;
  }
}

TEST(TlsNameSettings, PrintFingerprintIsAFlagBesideTheOthers)
{
  const ParsedCommandLine parsed =
      parseCommandLine({"brivane-server", "--print-fingerprint", "--data-dir", "/d", "--tls-name", "nas.lan"});
  EXPECT_EQ(parsed.error, "");
  EXPECT_TRUE(parsed.printFingerprint);
  // The settings hold the extra names alone. The defaults such as localhost are joined to them
  // later, by serverCertificateNames.
  EXPECT_EQ(parsed.settings.tlsNames.size(), 1u);
  EXPECT_FALSE(parseCommandLine({"brivane-server", "--data-dir", "/d"}).printFingerprint);
  // Under --plain-http the flag is refused rather than ignored.
  EXPECT_NE(parseCommandLine({"brivane-server", "--print-fingerprint", "--data-dir", "/d", "--plain-http"}).error,
            "");
  for (const char* word : {"--tls-name", "BRIVANE_TLS_NAMES", "--print-fingerprint"})
    EXPECT_NE(helpText().find(word), std::string::npos) << word;
}

} // namespace
} // namespace brivane::test
