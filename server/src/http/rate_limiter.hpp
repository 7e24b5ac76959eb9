#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace brivane {

// Token buckets per (endpoint, client address): `perMinute` requests may come
// at once, then one more every 60/perMinute seconds. In memory, per process:
// several instances behind one address each count on their own.
class RateLimiter {
public:
  explicit RateLimiter(unsigned perMinute) : m_perMinute(perMinute) {}

  // 0 when the request may go ahead, else the seconds until it may.
  [[nodiscard]] unsigned acquire(std::string_view endpoint, std::string_view address);

private:
  struct Bucket {
    double tokens;
    std::chrono::steady_clock::time_point updated;
  };
  unsigned m_perMinute;
  std::mutex m_mutex;
  std::unordered_map<std::string, Bucket> m_buckets;
};

} // namespace brivane
