#pragma once

#include "http/http_types.hpp"

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brivane {

// Parses a request body that must be a JSON object. An empty body counts as
// an empty object (delete requests of some clients carry none). Malformed
// JSON, nesting deeper than maxDepth or a non-object answer 400.
[[nodiscard]] boost::json::object parseBodyObject(const std::string& body, unsigned maxDepth);

template <class T>
[[nodiscard]] boost::json::value orNull(const std::optional<T>& v)
{
  return v ? boost::json::value(*v) : boost::json::value(nullptr);
}

} // namespace brivane
