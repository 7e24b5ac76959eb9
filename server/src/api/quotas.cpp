#include "api/quotas.hpp"

#include "http/http_types.hpp"
#include "log.hpp"
#include "api/validation.hpp"

#include <array>

namespace brivane {
namespace {

// What a row costs beside its text: ids, numbers, index entries.
constexpr std::int64_t kRowBytes = 64;

struct KindInfo {
  const char* table;
  std::int64_t QuotaLimits::*limit;
  const Choice* words;
};

KindInfo info(RecordKind kind)
{
  switch (kind) {
  case RecordKind::Client: return {"clients", &QuotaLimits::clients, &recordKind::clients};
  case RecordKind::Project: return {"projects", &QuotaLimits::projects, &recordKind::projects};
  case RecordKind::Transaction: return {"transactions", &QuotaLimits::transactions, &recordKind::transactions};
  case RecordKind::Log: return {"logs", &QuotaLimits::logs, &recordKind::workLogs};
  case RecordKind::Suggestion: return {"feature_suggestions", &QuotaLimits::suggestions, &recordKind::suggestions};
  }
  return {"clients", &QuotaLimits::clients, &recordKind::clients};
}

// The text columns of every table an account's records live in, in the
// order of RecordKind.
struct TableText {
  const char* table;
  std::array<const char*, 8> columns; // nullptr-terminated
};
constexpr TableText kTables[] = {
    {"clients", {"name", "whatsapp", "email", "phone", "twitter", "linkedin", "instagram", "private_note"}},
    {"projects", {"name", "start_date", "end_date", "private_note", "currency", "currency_symbol", "status", nullptr}},
    {"transactions", {"name", "status", "date", nullptr}},
    {"logs", {"date", "title", nullptr}},
    {"feature_suggestions", {"title", "description", nullptr}},
};

} // namespace

QuotaLimits accountLimits(soci::session& sql, const QuotaLimits& defaults, std::int64_t userId)
{
  QuotaLimits out = defaults;
  std::array<Nullable<long long>, 10> v;
  const long long uid = userId;
  sql << "SELECT clients, projects, transactions, logs, suggestions, suggestions_per_day, note_chars, text_chars, "
         "exports_kept, storage_bytes FROM account_quotas WHERE user_id = :u",
      soci::into(v[0].value, v[0].ind), soci::into(v[1].value, v[1].ind), soci::into(v[2].value, v[2].ind),
      soci::into(v[3].value, v[3].ind), soci::into(v[4].value, v[4].ind), soci::into(v[5].value, v[5].ind),
      soci::into(v[6].value, v[6].ind), soci::into(v[7].value, v[7].ind), soci::into(v[8].value, v[8].ind),
      soci::into(v[9].value, v[9].ind), soci::use(uid);
  if (!sql.got_data())
    return out;
  std::int64_t QuotaLimits::*const members[] = {
      &QuotaLimits::clients,           &QuotaLimits::projects,  &QuotaLimits::transactions, &QuotaLimits::logs,
      &QuotaLimits::suggestions,       &QuotaLimits::suggestionsPerDay, &QuotaLimits::noteChars,
      &QuotaLimits::textChars,         &QuotaLimits::exportsKept, &QuotaLimits::storageBytes};
  for (std::size_t i = 0; i < v.size(); ++i)
    if (!v[i].isNull() && v[i].value >= 0)
      out.*members[i] = v[i].value;
  return out;
}

AccountQuota::AccountQuota(soci::session& sql, Dialect dialect, const QuotaLimits& defaults, std::int64_t userId)
    : m_sql(sql), m_dialect(dialect), m_userId(userId), m_limits(accountLimits(sql, defaults, userId))
{
}

void AccountQuota::requireRoomFor(RecordKind kind)
{
  const KindInfo k = info(kind);
  const std::int64_t limit = m_limits.*k.limit;
  long long count = 0;
  const long long uid = m_userId;
  m_sql << std::string("SELECT COUNT(*) FROM ") + k.table + " WHERE user_id = :u", soci::into(count), soci::use(uid);
  if (count >= limit) {
    log::info("quota", "user ", m_userId, " reached the limit of ", limit, " ", k.table);
    throw HttpError(413, Text(Msg::QuotaRecords, {limit, Text::Choices{k.words}}));
  }
}

void AccountQuota::requireSuggestionToday()
{
  const long long uid = m_userId, since = unixNow() - 24 * 3600;
  long long count = 0, oldest = 0;
  soci::indicator ind = soci::i_null;
  m_sql << "SELECT COUNT(*), MIN(created_at) FROM feature_suggestions WHERE user_id = :u AND created_at > :since",
      soci::into(count), soci::into(oldest, ind), soci::use(uid), soci::use(since);
  if (count < m_limits.suggestionsPerDay)
    return;
  // The day's first suggestion leaving the 24 hours frees a place; with a
  // limit of 0 there is none to wait for, and a day is as good a guess as any.
  const long long wait = ind == soci::i_ok ? std::max<long long>(1, oldest + 24 * 3600 - unixNow()) : 24 * 3600;
  HttpError e(429, Text(Msg::QuotaSuggestionsPerDay,
                        {m_limits.suggestionsPerDay, static_cast<std::int64_t>((wait + 59) / 60)}));
  e.headers.emplace_back("Retry-After", std::to_string(wait));
  throw e;
}

void AccountQuota::requireFits(const Field& field, const std::optional<std::string>& value, bool note) const
{
  if (!value)
    return;
  const std::int64_t limit = note ? m_limits.noteChars : m_limits.textChars;
  if (static_cast<std::int64_t>(utf8Length(*value)) > limit)
    throw HttpError(413, Text(Msg::QuotaText, {&field, limit}));
}

void AccountQuota::requireFits(const Field& field, const Nullable<std::string>& value, bool note) const
{
  requireFits(field, value.isNull() ? std::nullopt : std::optional<std::string>(value.value), note);
}

namespace {

std::string rowBytesExpression(Dialect dialect, RecordKind kind)
{
  const auto bytes = [dialect](const char* column) {
    return dialect == Dialect::Postgres ? std::string("COALESCE(OCTET_LENGTH(") + column + "), 0)"
                                        : std::string("COALESCE(LENGTH(CAST(") + column + " AS BLOB)), 0)";
  };
  std::string sum = std::to_string(kRowBytes);
  for (const char* c : kTables[static_cast<std::size_t>(kind)].columns)
    if (c)
      sum += " + " + bytes(c);
  return sum;
}

constexpr RecordKind kAllKinds[] = {RecordKind::Client, RecordKind::Project, RecordKind::Transaction, RecordKind::Log,
                                    RecordKind::Suggestion};

} // namespace

std::int64_t AccountQuota::bytesWhere(soci::session& sql, Dialect dialect, RecordKind kind, std::int64_t userId,
                                      const std::string& where, std::int64_t id)
{
  const long long uid = userId, rid = id;
  long long n = 0;
  soci::indicator ind = soci::i_null;
  sql << "SELECT SUM(" + rowBytesExpression(dialect, kind) + ") FROM " + kTables[static_cast<std::size_t>(kind)].table +
             " WHERE user_id = :u AND (" + where + ")",
      soci::into(n, ind), soci::use(uid), soci::use(rid);
  return ind == soci::i_ok ? n : 0;
}

std::int64_t AccountQuota::bytesOf(RecordKind kind, std::int64_t id) const
{
  return bytesWhere(m_sql, m_dialect, kind, m_userId, "id = :id", id);
}

std::int64_t AccountQuota::storageUsed(soci::session& sql, Dialect dialect, std::int64_t userId)
{
  std::int64_t total = 0;
  const long long uid = userId;
  for (RecordKind kind : kAllKinds) {
    long long n = 0;
    soci::indicator ind = soci::i_null;
    sql << "SELECT SUM(" + rowBytesExpression(dialect, kind) + ") FROM " +
               kTables[static_cast<std::size_t>(kind)].table + " WHERE user_id = :u",
        soci::into(n, ind), soci::use(uid);
    if (ind == soci::i_ok)
      total += n;
  }
  return total;
}

void AccountQuota::released(soci::session& sql, std::int64_t userId, std::int64_t bytes)
{
  const long long uid = userId, b = bytes;
  sql << "UPDATE users SET stored_bytes = stored_bytes - :b WHERE id = :u AND stored_bytes IS NOT NULL", soci::use(b),
      soci::use(uid);
}

void AccountQuota::requireStorage(std::int64_t delta)
{
  const long long uid = m_userId, d = delta;
  // Added in place, so that two writes of one account at once cannot both
  // start from the same total.
  m_sql << "UPDATE users SET stored_bytes = stored_bytes + :d WHERE id = :u AND stored_bytes IS NOT NULL", soci::use(d),
      soci::use(uid);
  long long now = 0;
  soci::indicator ind = soci::i_null;
  m_sql << "SELECT stored_bytes FROM users WHERE id = :u", soci::into(now, ind), soci::use(uid);
  // Unknown, or below zero (which no account can be): count afresh. The
  // count is taken after the write, so it includes it.
  if (ind != soci::i_ok || now < 0) {
    now = storageUsed(m_sql, m_dialect, m_userId);
    m_sql << "UPDATE users SET stored_bytes = :b WHERE id = :u", soci::use(now), soci::use(uid);
  }
  if (delta > 0 && now > m_limits.storageBytes) {
    log::info("quota", "user ", m_userId, " reached the storage budget of ", m_limits.storageBytes, " bytes");
    throw HttpError(413, Text(Msg::QuotaStorage, {(m_limits.storageBytes + 1023) / 1024}));
  }
}

} // namespace brivane
