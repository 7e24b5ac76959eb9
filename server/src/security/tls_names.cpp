#include "security/tls_names.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace brivane {
namespace {

std::optional<std::string> canonicalAddress(std::string text)
{
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
    text = text.substr(1, text.size() - 2);
    unsigned char v6[16];
    char out[INET6_ADDRSTRLEN];
    if (::inet_pton(AF_INET6, text.c_str(), v6) == 1 && ::inet_ntop(AF_INET6, v6, out, sizeof out))
      return std::string(out);
    return std::nullopt;
  }
  unsigned char v4[4];
  unsigned char v6[16];
  char out[INET6_ADDRSTRLEN];
  if (::inet_pton(AF_INET, text.c_str(), v4) == 1 && ::inet_ntop(AF_INET, v4, out, sizeof out))
    return std::string(out);
  if (::inet_pton(AF_INET6, text.c_str(), v6) == 1 && ::inet_ntop(AF_INET6, v6, out, sizeof out))
    return std::string(out);
  return std::nullopt;
}

// RFC 1123 host name: labels of letters, digits and inner hyphens, 1 to 63
// characters each, 253 in all. A name whose last label is all digits would
// read as a mistyped address (192.168.1.300), so it is refused as well.
std::string hostNameError(const std::string& name)
{
  if (name.empty())
    return "is empty";
  if (name.size() > 253)
    return "is longer than 253 characters";
  std::size_t start = 0;
  std::string last;
  while (true) {
    const std::size_t dot = name.find('.', start);
    const std::string label = name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (label.empty())
      return "has an empty part between dots";
    if (label.size() > 63)
      return "has a part longer than 63 characters";
    for (unsigned char c : label)
      if (!std::isalnum(c) && c != '-')
        return "may hold only letters, digits, hyphens and dots (no scheme, port, path or wildcard)";
    if (label.front() == '-' || label.back() == '-')
      return "has a part that starts or ends with a hyphen";
    last = label;
    if (dot == std::string::npos)
      break;
    start = dot + 1;
  }
  if (std::all_of(last.begin(), last.end(), [](unsigned char c) { return std::isdigit(c); }))
    return "is neither a valid IP address nor a host name";
  return {};
}

} // namespace

TlsNameParse parseTlsName(const std::string& text)
{
  if (const std::optional<std::string> address = canonicalAddress(text))
    return {TlsName{TlsName::Kind::Ip, *address}, {}};
  std::string name = text;
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  if (name.size() > 1 && name.back() == '.')
    name.pop_back(); // the absolute form names the same host
  if (std::string why = hostNameError(name); !why.empty())
    return {std::nullopt, "--tls-name \"" + text + "\" " + why};
  return {TlsName{TlsName::Kind::Dns, name}, {}};
}

std::set<TlsName> serverCertificateNames(const std::vector<TlsName>& extra)
{
  std::set<TlsName> names{{TlsName::Kind::Dns, "localhost"}, {TlsName::Kind::Ip, "127.0.0.1"},
                          {TlsName::Kind::Ip, "::1"}};
  names.insert(extra.begin(), extra.end());
  return names;
}

} // namespace brivane
