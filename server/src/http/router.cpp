/*
 * Finds the handler for a path by comparing segments in the order the routes were added. Patterns
 * and paths go through the same splitPath(), so extra slashes make no difference on either side.
 */
#include "http/router.hpp"

namespace brivane {

std::vector<std::string> splitPath(std::string_view path)
{
  std::vector<std::string> out;
  std::size_t pos = 0;
  // Empty segments are skipped: "/a//b/" gives "a" and "b", "/" gives none.
  while (pos <= path.size()) {
    std::size_t next = path.find('/', pos);
    if (next == std::string_view::npos)
      next = path.size();
    if (next > pos)
      out.emplace_back(path.substr(pos, next - pos));
    pos = next + 1;
  }
  return out;
}

void Router::add(Method method, std::string pattern, Handler handler)
{
  m_routes.push_back({method, splitPath(pattern), std::move(handler)});
}

Router::Match Router::match(Method method, std::string_view path) const
{
  const std::vector<std::string> segments = splitPath(path);
  Match result;
  for (const Route& route : m_routes) {
    if (route.segments.size() != segments.size())
      continue;
    std::vector<std::string> params;
    bool ok = true;
    for (std::size_t i = 0; i < segments.size() && ok; ++i) {
      if (route.segments[i] == "{}")
        params.push_back(segments[i]);
      else
        ok = route.segments[i] == segments[i];
    }
    if (!ok)
      continue;
    // Stays set when only the method differs, so the caller can tell that from an unknown path.
    result.pathKnown = true;
    if (route.method == method && method != Method::Other) {
      // Points at the stored route's handler, not a copy, so it is valid only while that route
      // stays in place.
      result.handler = &route.handler;
      result.params = std::move(params);
      return result;
    }
  }
  return result;
}

} // namespace brivane
