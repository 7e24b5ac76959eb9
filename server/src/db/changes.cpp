#include "db/changes.hpp"

#include "db/clients.hpp"
#include "db/logs.hpp"
#include "db/projects.hpp"
#include "db/sync.hpp"
#include "db/transactions.hpp"

#include <algorithm>
#include <tuple>

namespace brivane::db::changes {
namespace {

// The tables a revision can be found in: the four kinds and the tombstones.
std::vector<std::string> revisionSources()
{
  std::vector<std::string> out;
  for (RecordKind kind : sync::kSyncedKinds)
    out.emplace_back(quotas::tableOf(kind));
  out.emplace_back("tombstones");
  return out;
}

// The revisions of the first `count` entries after `after` (up to `upTo`),
// in order: each source gives its first `count`, of which the smallest
// `count` over all sources are the first entries of the feed.
std::vector<std::int64_t> firstRevisions(soci::session& sql, Id userId, std::int64_t after, std::int64_t upTo,
                                         std::size_t count)
{
  std::vector<std::int64_t> out;
  const long long uid = userId, a = after, b = upTo, n = static_cast<long long>(count);
  for (const std::string& table : revisionSources()) {
    long long revision = 0;
    soci::statement st = (sql.prepare << "SELECT revision FROM " + table +
                                             " WHERE user_id = :u AND revision > :a AND revision <= :b "
                                             "ORDER BY revision LIMIT :n",
                          soci::into(revision), soci::use(uid), soci::use(a), soci::use(b), soci::use(n));
    st.execute(false);
    while (st.fetch())
      out.push_back(revision);
  }
  std::sort(out.begin(), out.end());
  if (out.size() > count)
    out.resize(count);
  return out;
}

bool anyAfter(soci::session& sql, Id userId, std::int64_t after, std::int64_t upTo)
{
  return !firstRevisions(sql, userId, after, upTo, 1).empty();
}

std::size_t kindOrder(RecordKind kind)
{
  return static_cast<std::size_t>(std::find(std::begin(sync::kSyncedKinds), std::end(sync::kSyncedKinds), kind) -
                                  std::begin(sync::kSyncedKinds));
}

void readEntries(soci::session& sql, Id userId, std::int64_t after, std::int64_t upTo, std::vector<Entry>& out)
{
  auto collect = [&](RecordKind kind) {
    return [&out, kind](long long id, std::int64_t revision, std::string_view record) {
      out.push_back(Entry{kind, id, revision, std::string(record)});
    };
  };
  clients::changed(sql, userId, after, upTo, collect(RecordKind::Client));
  projects::changed(sql, userId, after, upTo, collect(RecordKind::Project));
  transactions::changed(sql, userId, after, upTo, collect(RecordKind::Transaction));
  logs::changed(sql, userId, after, upTo, collect(RecordKind::Log));

  const long long uid = userId, a = after, b = upTo;
  std::string kind;
  long long id = 0, revision = 0;
  soci::statement st = (sql.prepare << "SELECT kind, record_id, revision FROM tombstones "
                                       "WHERE user_id = :u AND revision > :a AND revision <= :b",
                        soci::into(kind), soci::into(id), soci::into(revision), soci::use(uid), soci::use(a),
                        soci::use(b));
  st.execute(false);
  while (st.fetch())
    if (const auto k = sync::kindNamed(kind))
      out.push_back(Entry{*k, id, revision, std::nullopt});

  std::sort(out.begin(), out.end(), [](const Entry& x, const Entry& y) {
    return std::make_tuple(x.revision, kindOrder(x.kind), x.id) < std::make_tuple(y.revision, kindOrder(y.kind), y.id);
  });
}

} // namespace

Page page(soci::session& sql, Id userId, std::int64_t since, std::int64_t upTo, std::size_t limit)
{
  Page out;
  // One entry beyond the limit tells whether the page would split a revision.
  const std::vector<std::int64_t> first = firstRevisions(sql, userId, since, upTo, limit + 1);
  std::int64_t through = upTo;
  if (first.size() > limit) {
    const std::int64_t next = first[limit];
    // The last revision that fits in whole; the first one alone, however
    // large, when not even that one does.
    through = next;
    for (std::size_t i = limit; i-- > 0;)
      if (first[i] < next) {
        through = first[i];
        break;
      }
    out.more = anyAfter(sql, userId, through, upTo);
  }
  out.revision = out.more ? through : upTo;
  readEntries(sql, userId, since, through, out.entries);
  return out;
}

} // namespace brivane::db::changes
