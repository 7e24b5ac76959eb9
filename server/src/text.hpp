#pragma once

#include <string_view>

namespace brivane {

// `s` without the spaces and tabs around it, as the values and list entries
// of HTTP headers are read.
[[nodiscard]] inline std::string_view trimSpaces(std::string_view s)
{
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

} // namespace brivane
