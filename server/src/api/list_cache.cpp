/*
 * Keeps the texts in a recency list, with a hash index of iterators into it; both change together
 * under one mutex. A hit in find moves to the front, while store replaces the entry of its key and
 * evicts from the back. The byte total follows each insertion and removal.
 */
#include "api/list_cache.hpp"

namespace brivane {

ListCache::Text ListCache::find(std::int64_t userId, Kind kind, std::int64_t revision)
{
  std::lock_guard lock(m_mutex);
  const auto it = m_index.find({userId, kind});
  if (it == m_index.end() || it->second->revision != revision)
    return nullptr;
  // splice relinks the node without invalidating iterators, so the index entry stays valid.
  m_order.splice(m_order.begin(), m_order, it->second);
  return it->second->text;
}

void ListCache::store(std::int64_t userId, Kind kind, std::int64_t revision, Text text)
{
  if (!text || text->size() > m_budget)
    return;
  std::lock_guard lock(m_mutex);
  const Key key{userId, kind};
  if (const auto it = m_index.find(key); it != m_index.end()) {
    if (it->second->revision > revision)
      return;
    m_bytes -= it->second->text->size();
    m_order.erase(it->second);
    m_index.erase(it);
  }
  // Cannot wrap below zero, since larger texts returned above. With a budget of 100 and a text of
  // 30, entries go until at most 70 bytes remain.
  evictOver(m_budget - text->size());
  m_bytes += text->size();
  m_order.push_front(Entry{key, revision, std::move(text)});
  m_index.emplace(key, m_order.begin());
}

// The caller must hold m_mutex; locking it again here would deadlock.
void ListCache::evictOver(std::size_t budget)
{
  while (m_bytes > budget && !m_order.empty()) {
    m_bytes -= m_order.back().text->size();
    m_index.erase(m_order.back().key);
    m_order.pop_back();
  }
}

std::size_t ListCache::bytes() const
{
  std::lock_guard lock(m_mutex);
  return m_bytes;
}

std::size_t ListCache::entries() const
{
  std::lock_guard lock(m_mutex);
  return m_order.size();
}

} // namespace brivane
