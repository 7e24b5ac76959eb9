#pragma once

#include <sstream>
#include <string>
#include <string_view>

namespace brivane::log {

enum class Level { Debug = 0, Info = 1, Warn = 2, Error = 3 };

// Parses "debug", "info", "warn" or "error"; false for anything else.
[[nodiscard]] bool parseLevel(std::string_view text, Level& out);
void setLevel(Level level);
[[nodiscard]] bool enabled(Level level);

// Writes one line "<UTC time> <level> [<area>] <text>" to stderr. Lines of
// concurrent threads never interleave. Never pass secrets (tokens, passwords,
// reset codes) here.
void write(Level level, std::string_view area, std::string_view text);

template <class... Parts>
void line(Level level, std::string_view area, const Parts&... parts)
{
  if (!enabled(level))
    return;
  std::ostringstream out;
  (out << ... << parts);
  write(level, area, out.str());
}

template <class... P> void debug(std::string_view a, const P&... p) { line(Level::Debug, a, p...); }
template <class... P> void info(std::string_view a, const P&... p) { line(Level::Info, a, p...); }
template <class... P> void warn(std::string_view a, const P&... p) { line(Level::Warn, a, p...); }
template <class... P> void error(std::string_view a, const P&... p) { line(Level::Error, a, p...); }

} // namespace brivane::log
