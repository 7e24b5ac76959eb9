#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brivane {

// The client's address of a request that came through a trusted proxy. Every
// X-Forwarded-For line counts, in the order received, as one list: a proxy
// appends the address it saw (nginx to the line the client sent, HAProxy as
// a line of its own), so only the rightmost entry was written by the proxy;
// everything left of it is whatever the client chose to send. An entry that
// is not an address ("unknown", garbage, empty) gives `peer`, the address
// of the connection, rather than a key the sender could vary at will.
[[nodiscard]] std::string forwardedAddress(const std::vector<std::string_view>& headerLines, const std::string& peer);

// The key the per-address limits count under: an IPv4 address as it is (an
// IPv4-mapped IPv6 address as its IPv4 address), an IPv6 address as its /64
// network ("2001:db8:1:2::/64"), since one subscriber commonly holds a whole
// /64 and could otherwise take a fresh address for every request. Text that
// is no address is its own key.
[[nodiscard]] std::string limitKey(std::string_view address);

} // namespace brivane
