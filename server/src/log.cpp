/*
 * Drops log lines below one process-wide level and writes the rest to stderr. The level is an
 * atomic, so the check that runs before a line is built takes no lock. The mutex is held only
 * while a finished line goes out.
 */
#include "log.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace brivane::log {
namespace {
std::atomic<int> g_level{static_cast<int>(Level::Info)};
std::mutex g_mutex;

const char* name(Level level)
{
  switch (level) {
  case Level::Debug: return "debug";
  case Level::Info: return "info";
  case Level::Warn: return "warn";
  case Level::Error: return "error";
  }
  return "?";
}
} // namespace

bool parseLevel(std::string_view text, Level& out)
{
  // The match is exact and case-sensitive; when nothing matches, `out` keeps its old value.
  for (Level l : {Level::Debug, Level::Info, Level::Warn, Level::Error}) {
    if (text == name(l)) {
      out = l;
      return true;
    }
  }
  return false;
}

void setLevel(Level level) { g_level = static_cast<int>(level); }

bool enabled(Level level) { return static_cast<int>(level) >= g_level.load(); }

void write(Level level, std::string_view area, std::string_view text)
{
  if (!enabled(level))
    return;
  const auto now = std::chrono::system_clock::now();
  const std::time_t secs = std::chrono::system_clock::to_time_t(now);
  // The part of the second that time_t drops: 1700000000123 ms since the epoch leaves 123.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  std::lock_guard lock(g_mutex);
  // A string_view need not end in a zero byte, so "%.*s" gets each length explicitly.
  std::fprintf(stderr, "%s %s [%.*s] %.*s\n", stamp, name(level), static_cast<int>(area.size()), area.data(),
               static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
}

} // namespace brivane::log
