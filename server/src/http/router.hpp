#pragma once

#include "http/http_types.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace brivane {

struct RouteContext {
  const Request& request;
  std::vector<std::string> params; // the "{}" segments of the pattern, in order
  // The language of the answer's words: the request's Accept-Language until
  // the request is known to be a signed-in user's, then the user's own.
  Language language = Language::English;
  // The signed-in user once the token was accepted, else 0.
  std::int64_t userId = 0;
};

using Handler = std::function<Response(RouteContext&)>;

// The table {method, path pattern} -> handler. Patterns are paths below
// "/api" without a trailing slash; "{}" matches one non-empty segment.
class Router {
public:
  void add(Method method, std::string pattern, Handler handler);

  struct Match {
    const Handler* handler = nullptr;
    bool pathKnown = false; // some route has this path with another method (405)
    std::vector<std::string> params;
  };
  [[nodiscard]] Match match(Method method, std::string_view path) const;

private:
  struct Route {
    Method method;
    std::vector<std::string> segments;
    Handler handler;
  };
  std::vector<Route> m_routes;
};

[[nodiscard]] std::vector<std::string> splitPath(std::string_view path);

} // namespace brivane
