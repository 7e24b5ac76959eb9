#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace brivane {

// Wall-clock seconds for the limits that are dated in the database (failed
// sign-ins, reset mails): several instances share those rows, so a clock each
// keeps in memory would not do. Tests shift it to play a system clock that
// was set wrong and then put back.
class WallClock {
public:
  [[nodiscard]] std::int64_t now() const
  {
    const auto real =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    return real.count() + m_offset.load(std::memory_order_relaxed);
  }
  void shift(std::int64_t seconds) { m_offset.fetch_add(seconds, std::memory_order_relaxed); }

private:
  std::atomic<std::int64_t> m_offset{0};
};

} // namespace brivane
