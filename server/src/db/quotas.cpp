/*
 * Works out what an account may keep and what it keeps now. Limits come from the defaults with the
 * account's overrides laid on top; sizes come from an SQL sum built out of one table description
 * per record kind. The running total in users.stored_bytes is kept apart from those sums: callers
 * measure rows, then adjust it, and a NULL total stays NULL until setStored writes one.
 */
#include "db/quotas.hpp"

#include <array>

namespace brivane::db::quotas {
namespace {

// What a row costs beside its text: ids, numbers, index entries.
constexpr std::int64_t kRowBytes = 64;

// The text columns of every table an account's records live in, in the
// order of RecordKind.
struct TableText {
  const char* table;
  // The clients entry fills all eight places and so has no terminator: a loop has to stop at the
  // array's end and test for nullptr as well.
  std::array<const char*, 8> columns; // nullptr-terminated
};
// Indexed by the numeric value of RecordKind, so a new kind needs its entry at the same position
// here and a place in kAllKinds, or storageUsed leaves its rows out.
constexpr TableText kTables[] = {
    {"clients", {"name", "whatsapp", "email", "phone", "twitter", "linkedin", "instagram", "private_note"}},
    {"projects", {"name", "start_date", "end_date", "private_note", "currency", "currency_symbol", "status", nullptr}},
    {"transactions", {"name", "status", "date", nullptr}},
    {"logs", {"date", "title", nullptr}},
    {"feature_suggestions", {"title", "description", nullptr}},
};

constexpr RecordKind kAllKinds[] = {RecordKind::Client, RecordKind::Project, RecordKind::Transaction, RecordKind::Log,
                                    RecordKind::Suggestion};

// Builds the size of one row as an SQL sum. A log dated "2024-01-05" with the title "Café" takes
// 64 + 10 + 5 = 79 bytes, as the é is two bytes in UTF-8.
std::string rowBytesExpression(Dialect dialect, RecordKind kind)
{
  const auto bytes = [dialect](const char* column) {
    // SQLite's LENGTH counts characters for text, hence the cast to BLOB. COALESCE keeps one NULL
    // column from making the whole sum NULL.
    return dialect == Dialect::Postgres ? std::string("COALESCE(OCTET_LENGTH(") + column + "), 0)"
                                        : std::string("COALESCE(LENGTH(CAST(") + column + " AS BLOB)), 0)";
  };
  std::string sum = std::to_string(kRowBytes);
  for (const char* c : kTables[static_cast<std::size_t>(kind)].columns)
    if (c)
      sum += " + " + bytes(c);
  return sum;
}

} // namespace

const char* tableOf(RecordKind kind) { return kTables[static_cast<std::size_t>(kind)].table; }

QuotaLimits limits(soci::session& sql, const QuotaLimits& defaults, Id userId)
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
  // Same order as the SELECT list, since v[i] is stored through members[i].
  std::int64_t QuotaLimits::*const members[] = {
      &QuotaLimits::clients,           &QuotaLimits::projects,  &QuotaLimits::transactions, &QuotaLimits::logs,
      &QuotaLimits::suggestions,       &QuotaLimits::suggestionsPerDay, &QuotaLimits::noteChars,
      &QuotaLimits::textChars,         &QuotaLimits::exportsKept, &QuotaLimits::storageBytes};
  // Zero is a real override that allows nothing; -1 or NULL leaves the default in place.
  for (std::size_t i = 0; i < v.size(); ++i)
    if (!v[i].isNull() && v[i].value >= 0)
      out.*members[i] = v[i].value;
  return out;
}

std::int64_t count(soci::session& sql, RecordKind kind, Id userId)
{
  long long n = 0;
  const long long uid = userId;
  sql << std::string("SELECT COUNT(*) FROM ") + tableOf(kind) + " WHERE user_id = :u", soci::into(n), soci::use(uid);
  return n;
}

RecentSuggestions suggestionsSince(soci::session& sql, Id userId, std::int64_t since)
{
  const long long uid = userId, from = since;
  long long count = 0, oldest = 0;
  soci::indicator ind = soci::i_null;
  sql << "SELECT COUNT(*), MIN(created_at) FROM feature_suggestions WHERE user_id = :u AND created_at > :since",
      soci::into(count), soci::into(oldest, ind), soci::use(uid), soci::use(from);
  RecentSuggestions out;
  out.count = count;
  // MIN over no rows is NULL, so oldest stays empty when count is 0.
  if (ind == soci::i_ok)
    out.oldest = oldest;
  return out;
}

// `where` becomes part of the SQL text, so it must be a condition written in code, never user
// input. Values are bound by position, the user first and `id` second.
std::int64_t bytesWhere(soci::session& sql, RecordKind kind, Id userId, const std::string& where, Id id)
{
  const long long uid = userId, rid = id;
  long long n = 0;
  soci::indicator ind = soci::i_null;
  // The parentheses keep an OR inside `where` from reaching past the user_id condition.
  sql << "SELECT SUM(" + rowBytesExpression(dialectOf(sql), kind) + ") FROM " + tableOf(kind) +
             " WHERE user_id = :u AND (" + where + ")",
      soci::into(n, ind), soci::use(uid), soci::use(rid);
  // SUM over no matching rows is NULL, which counts as 0 bytes.
  return ind == soci::i_ok ? n : 0;
}

std::int64_t bytesOf(soci::session& sql, RecordKind kind, Id userId, Id id)
{
  return bytesWhere(sql, kind, userId, "id = :id", id);
}

std::int64_t storageUsed(soci::session& sql, Id userId)
{
  std::int64_t total = 0;
  const long long uid = userId;
  const Dialect dialect = dialectOf(sql);
  for (RecordKind kind : kAllKinds) {
    long long n = 0;
    soci::indicator ind = soci::i_null;
    sql << "SELECT SUM(" + rowBytesExpression(dialect, kind) + ") FROM " + tableOf(kind) + " WHERE user_id = :u",
        soci::into(n, ind), soci::use(uid);
    if (ind == soci::i_ok)
      total += n;
  }
  return total;
}

void release(soci::session& sql, Id userId, std::int64_t bytes)
{
  const long long uid = userId, b = bytes;
  sql << "UPDATE users SET stored_bytes = stored_bytes - :b WHERE id = :u AND stored_bytes IS NOT NULL", soci::use(b),
      soci::use(uid);
}

std::optional<std::int64_t> addStored(soci::session& sql, Id userId, std::int64_t delta)
{
  const long long uid = userId, d = delta;
  // A negative delta lowers the total. The database does the addition, and the SELECT below then
  // reads the result back.
  sql << "UPDATE users SET stored_bytes = stored_bytes + :d WHERE id = :u AND stored_bytes IS NOT NULL", soci::use(d),
      soci::use(uid);
  long long now = 0;
  soci::indicator ind = soci::i_null;
  sql << "SELECT stored_bytes FROM users WHERE id = :u", soci::into(now, ind), soci::use(uid);
  // The indicator starts as i_null, so a user without a row also gives nullopt.
  if (ind != soci::i_ok)
    return std::nullopt;
  return now;
}

void setStored(soci::session& sql, Id userId, std::int64_t bytes)
{
  const long long uid = userId, b = bytes;
  // Has no IS NOT NULL test, unlike the two updates above, so it can give a total to an account
  // that had none.
  sql << "UPDATE users SET stored_bytes = :b WHERE id = :u", soci::use(b), soci::use(uid);
}

} // namespace brivane::db::quotas
