#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace brivane {

// One name a client may reach the service by, as it goes into the server
// certificate's subjectAltName: "DNS:<host name>" or "IP:<address>".
struct TlsName {
  enum class Kind { Dns, Ip };
  Kind kind = Kind::Dns;
  std::string text; // host names in lower case without a final dot; addresses in canonical form

  [[nodiscard]] std::string san() const { return (kind == Kind::Ip ? "IP:" : "DNS:") + text; }
  auto operator<=>(const TlsName&) const = default;
};

// An IPv4 or IPv6 literal (an IPv6 one also in brackets) becomes an address,
// anything else must be a valid host name. Returns the reason when `text` is
// neither, so a typo stops the start instead of issuing a useless certificate.
struct TlsNameParse {
  std::optional<TlsName> name;
  std::string error;
};
[[nodiscard]] TlsNameParse parseTlsName(const std::string& text);

// The names every made-up server certificate carries: localhost, 127.0.0.1
// and ::1, plus `extra` (already parsed), without repeats.
[[nodiscard]] std::set<TlsName> serverCertificateNames(const std::vector<TlsName>& extra);

} // namespace brivane
