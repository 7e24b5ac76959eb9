#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace brivane {

// The record lists a user last read, kept as the answer text they were sent
// as, so that reading an unchanged list again costs no query and no JSON.
//
// An entry is valid for one data revision of its user: a counter in the
// users row that every write of that user's records raises in the same
// transaction, and that the session check reads with the token. A list read
// after a write therefore always carries a newer revision than any entry
// made before the write, on this instance or on any other one sharing the
// database; no entry is ever invalidated by hand.
//
// Thread-safe. The oldest entries go when the texts together exceed the
// byte budget; a budget of 0 keeps nothing.
class ListCache {
public:
  enum class Kind : std::uint8_t { Clients, Projects, Transactions, Logs };
  using Text = std::shared_ptr<const std::string>;

  explicit ListCache(std::size_t budgetBytes) : m_budget(budgetBytes) {}

  // The text stored for this user, list and revision; null when there is none.
  [[nodiscard]] Text find(std::int64_t userId, Kind kind, std::int64_t revision);
  // Stores the text read at `revision`, unless a newer revision is already
  // stored (two readers may finish in either order).
  void store(std::int64_t userId, Kind kind, std::int64_t revision, Text text);

  [[nodiscard]] std::size_t bytes() const;
  [[nodiscard]] std::size_t entries() const;

private:
  struct Key {
    std::int64_t userId;
    Kind kind;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept
    {
      return std::hash<std::int64_t>()(k.userId * 4 + static_cast<std::int64_t>(k.kind));
    }
  };
  struct Entry {
    Key key;
    std::int64_t revision;
    Text text;
  };
  using Order = std::list<Entry>; // most recently used first

  void evictOver(std::size_t budget);

  const std::size_t m_budget;
  mutable std::mutex m_mutex;
  Order m_order;
  std::unordered_map<Key, Order::iterator, KeyHash> m_index;
  std::size_t m_bytes = 0;
};

} // namespace brivane
