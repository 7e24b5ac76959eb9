#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brivane {

// Number of deprecated ISO 639 language subtags that have a preferred
// replacement in the IANA Language Subtag Registry.
inline constexpr std::size_t kDeprecatedLanguageCodeCount = 78;

// Returns the preferred language code for a deprecated one ("iw" -> "he",
// "in" -> "id", "mo" -> "ro", ...). Any other code, including "", is returned
// unchanged. The match is exact: codes are expected in lower case, as they are
// stored and sent by the service.
[[nodiscard]] std::string canonicalLanguageCode(std::string_view code);

} // namespace brivane
