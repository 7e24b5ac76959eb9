/*
 * Refills a bucket only when its key is asked for again, from the time passed since its last
 * update, so no timer is needed. One lock spans refill and spending, so two threads cannot take
 * the same token.
 */
#include "http/rate_limiter.hpp"

#include <cmath>

namespace brivane {

unsigned RateLimiter::acquire(std::string_view endpoint, std::string_view address)
{
  const auto now = std::chrono::steady_clock::now();
  const double capacity = m_perMinute;
  const double perSecond = m_perMinute / 60.0;
  std::string key(endpoint);
  key += ' ';
  key += address;

  std::lock_guard lock(m_mutex);
  // Forget full buckets now and then so the map cannot grow without bound.
  if (m_buckets.size() > 50000) {
    for (auto it = m_buckets.begin(); it != m_buckets.end();) {
      const double secs = std::chrono::duration<double>(now - it->second.updated).count();
      // Dropping a full bucket loses nothing: a new one starts full too.
      if (it->second.tokens + secs * perSecond >= capacity)
        it = m_buckets.erase(it);
      else
        ++it;
    }
  }
  auto [it, inserted] = m_buckets.try_emplace(key, Bucket{capacity, now});
  Bucket& b = it->second;
  if (!inserted) {
    const double secs = std::chrono::duration<double>(now - b.updated).count();
    b.tokens = std::min(capacity, b.tokens + secs * perSecond);
    b.updated = now;
  }
  if (b.tokens >= 1.0) {
    b.tokens -= 1.0;
    return 0;
  }
  // Rounded up: at 30 per minute, 0.25 tokens lack 0.75, which takes 1.5 s, so 2.
  return static_cast<unsigned>(std::ceil((1.0 - b.tokens) / perSecond));
}

} // namespace brivane
