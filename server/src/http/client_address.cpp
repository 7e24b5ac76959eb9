/*
 * Turns client address text into two strings: the address a proxy reported, and the key that
 * limits count under. Both go through parse(), so an address written in different ways gives one
 * result. Malformed text raises no error: the parsers yield nullopt, and the callers fall back to
 * `peer` or to the text itself.
 */
#include "http/client_address.hpp"

#include "text.hpp"

#include <boost/asio/ip/address.hpp>

#include <optional>

namespace brivane {
namespace {

namespace ip = boost::asio::ip;

std::optional<ip::address> parse(std::string_view text)
{
  boost::system::error_code ec;
  const ip::address a = ip::make_address(std::string(text), ec);
  if (ec)
    return std::nullopt;
  // Without this, limitKey() would zero the part holding the IPv4 address, and all mapped clients
  // would share the key "::/64".
  if (a.is_v6() && a.to_v6().is_v4_mapped())
    return ip::make_address_v4(ip::v4_mapped, a.to_v6());
  return a;
}

// An entry as proxies write it: "192.0.2.1", "2001:db8::1", and with a port
// "192.0.2.1:4711" or "[2001:db8::1]:4711".
std::optional<ip::address> parseEntry(std::string_view entry)
{
  entry = trimSpaces(entry);
  if (entry.empty() || entry.size() > 64)
    return std::nullopt;
  if (entry.front() == '[') {
    const auto close = entry.find(']');
    if (close == std::string_view::npos)
      return std::nullopt;
    const std::string_view rest = entry.substr(close + 1);
    if (!rest.empty() && (rest.front() != ':' || rest.size() == 1 ||
                          rest.substr(1).find_first_not_of("0123456789") != std::string_view::npos))
      return std::nullopt;
    const auto a = parse(entry.substr(1, close - 1));
    return a && a->is_v6() ? a : std::nullopt;
  }
  // Tried whole first, so that the colons of a bare "2001:db8::1" are not taken for a port
  // separator.
  if (const auto a = parse(entry))
    return a;
  // "a.b.c.d:port": only IPv4 takes a port without brackets.
  const auto colon = entry.rfind(':');
  // Exactly one colon with only digits after it; the port's range is not checked, as the port is
  // dropped.
  if (colon == std::string_view::npos || entry.find(':') != colon || colon + 1 == entry.size() ||
      entry.substr(colon + 1).find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  const auto a = parse(entry.substr(0, colon));
  return a && a->is_v4() ? a : std::nullopt;
}

} // namespace

std::string forwardedAddress(const std::vector<std::string_view>& headerLines, const std::string& peer)
{
  // The rightmost entry of the last non-blank line is the rightmost of the
  // lines joined; a blank line adds no entry.
  for (auto line = headerLines.rbegin(); line != headerLines.rend(); ++line) {
    const std::string_view value = trimSpaces(*line);
    if (value.empty())
      continue;
    const auto comma = value.rfind(',');
    const auto address = parseEntry(comma == std::string_view::npos ? value : value.substr(comma + 1));
    // Returns on the first non-blank line from the end, so a bad last entry gives `peer`, never an
    // entry further left.
    return address ? address->to_string() : peer;
  }
  return peer;
}

std::string limitKey(std::string_view address)
{
  const auto a = parse(address);
  if (!a)
    return std::string(address);
  if (a->is_v4())
    return a->to_string();
  ip::address_v6::bytes_type bytes = a->to_v6().to_bytes();
  // Keeps the first 8 bytes: "2001:db8:1:2:a:b:c:d" becomes "2001:db8:1:2::/64".
  for (std::size_t i = 8; i < bytes.size(); ++i)
    bytes[i] = 0;
  return ip::address_v6(bytes).to_string() + "/64";
}

} // namespace brivane
