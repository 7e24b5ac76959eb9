// What changed in the signed-in user's records since a revision: the
// client's way to catch up after working without the service, and after
// another client's writes, without reading the four lists again.
#include "api/record_helpers.hpp"
#include "db/changes.hpp"
#include "db/sync.hpp"

#include <charconv>

namespace brivane {
namespace {

constexpr std::int64_t kDefaultLimit = 500;
constexpr std::int64_t kMaxLimit = 1000;

struct FeedQuery {
  std::int64_t since = 0;
  std::int64_t limit = kDefaultLimit;
};

// A whole number of decimal digits only (no sign, no spaces) that fits.
std::optional<std::int64_t> wholeNumber(std::string_view text)
{
  std::int64_t value = 0;
  if (text.empty() || text.front() == '-' || text.front() == '+')
    return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

// "since=<revision>" (required) and "limit=<1..1000>"; other parameters are
// not ours and are left alone; a parameter given twice is refused, since
// which of the two was meant cannot be told.
FeedQuery readQuery(std::string_view query)
{
  std::string_view since, limit;
  int sinceCount = 0, limitCount = 0;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const std::size_t eq = pair.find('=');
    const std::string_view name = pair.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
    if (name == "since") {
      since = value;
      ++sinceCount;
    } else if (name == "limit") {
      limit = value;
      ++limitCount;
    }
  }
  FeedQuery out;
  std::vector<Text> errors;
  const std::optional<std::int64_t> s = sinceCount == 1 ? wholeNumber(since) : std::nullopt;
  if (!s)
    errors.emplace_back(Msg::MalformedSince);
  out.since = s.value_or(0);
  if (limitCount > 0) {
    const std::optional<std::int64_t> l = limitCount == 1 ? wholeNumber(limit) : std::nullopt;
    if (!l || *l < 1 || *l > kMaxLimit)
      errors.emplace_back(Msg::MalformedLimit, std::vector<Text::Arg>{kMaxLimit});
    else
      out.limit = *l;
  }
  if (!errors.empty())
    throw HttpError(422, std::move(errors));
  return out;
}

// True when the client's revision cannot be caught up from: it is ahead of
// this database (a restored backup, another service's), or it is before
// tombstones that have been pruned, so a deletion may be missing. From 0 a
// client holds nothing that a missing tombstone could leave behind.
bool outOfReach(std::int64_t since, const db::sync::Revisions& revisions)
{
  return since > revisions.current || (since > 0 && since < revisions.pruned);
}

void writeEntry(std::string& out, const db::changes::Entry& e)
{
  out += "{\"kind\":\"";
  out += db::sync::kindName(e.kind);
  out += "\",\"id\":";
  out += std::to_string(e.id);
  out += ",\"revision\":";
  out += std::to_string(e.revision);
  if (e.record) {
    out += ",\"deleted\":false,\"record\":";
    out += *e.record;
  } else {
    out += ",\"deleted\":true";
  }
  out += '}';
}

Response changes(App& app, RouteContext& ctx)
{
  const auto uid = app.authenticate(ctx);
  const FeedQuery query = readQuery(ctx.request.query);
  using Page = db::changes::Page;
  const std::optional<Page> page = app.db().read([&](soci::session& sql) -> std::optional<Page> {
    const std::optional<db::sync::Revisions> before = db::sync::revisions(sql, uid);
    if (!before)
      throw HttpError(401, Text(Msg::SignInAgain));
    if (outOfReach(query.since, *before))
      return std::nullopt;
    Page p = db::changes::page(sql, uid, query.since, before->current, static_cast<std::size_t>(query.limit));
    // Tombstones pruned while the page was read may be missing from it.
    const std::optional<db::sync::Revisions> after = db::sync::revisions(sql, uid);
    if (!after)
      throw HttpError(401, Text(Msg::SignInAgain));
    if (outOfReach(query.since, *after))
      return std::nullopt;
    return p;
  });
  if (!page) {
    // A word the client acts on (fetch everything once), not a sentence,
    // and the same in every language.
    return jsonResponse(410, boost::json::object{{"message", "resync"}});
  }
  Response r;
  r.body.reserve(256 + page->entries.size() * 256);
  r.body += "{\"data\":{\"revision\":";
  r.body += std::to_string(page->revision);
  r.body += page->more ? ",\"more\":true,\"changes\":[" : ",\"more\":false,\"changes\":[";
  for (std::size_t i = 0; i < page->entries.size(); ++i) {
    if (i)
      r.body += ',';
    writeEntry(r.body, page->entries[i]);
  }
  r.body += "]}}";
  return r;
}

} // namespace

void registerChangeRoutes(Router& r, App& app)
{
  auto bind = binder(app);
  r.add(Method::Get, "/changes", bind(changes));
}

} // namespace brivane
