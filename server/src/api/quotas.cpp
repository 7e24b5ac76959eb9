/*
 * Enforces the limits of one account on the number, length and total size of what it stores. The
 * limits are loaded once, on construction, and each check compares them with a figure from the
 * session or with the text in hand, throwing an HttpError when the limit is passed. Count checks
 * belong before the insert, while the storage check belongs after the write because it adds the
 * change to a running total. A refusal there relies on the caller's transaction to undo the write.
 */
#include "api/quotas.hpp"

#include "api/validation.hpp"
#include "http/http_types.hpp"
#include "log.hpp"

namespace brivane {
namespace {

// Holds a pointer to the member, not a number, so that the limit is read from the account's own
// limits.
struct KindInfo {
  std::int64_t QuotaLimits::*limit;
  const Choice* words;
};

KindInfo info(RecordKind kind)
{
  switch (kind) {
  case RecordKind::Client: return {&QuotaLimits::clients, &recordKind::clients};
  case RecordKind::Project: return {&QuotaLimits::projects, &recordKind::projects};
  case RecordKind::Transaction: return {&QuotaLimits::transactions, &recordKind::transactions};
  case RecordKind::Log: return {&QuotaLimits::logs, &recordKind::workLogs};
  case RecordKind::Suggestion: return {&QuotaLimits::suggestions, &recordKind::suggestions};
  }
  // A kind without a case above would be held to the client limit, so a new kind needs its own
  // case.
  return {&QuotaLimits::clients, &recordKind::clients};
}

} // namespace

AccountQuota::AccountQuota(soci::session& sql, const QuotaLimits& defaults, std::int64_t userId)
    : m_sql(sql), m_userId(userId), m_limits(db::quotas::limits(sql, defaults, userId))
{
}

void AccountQuota::requireRoomFor(RecordKind kind)
{
  const KindInfo k = info(kind);
  const std::int64_t limit = m_limits.*k.limit;
  // The new record is not counted yet, hence >=: with a limit of 50, an account holding 49 may add
  // one and an account holding 50 may not.
  if (db::quotas::count(m_sql, kind, m_userId) >= limit) {
    log::info("quota", "user ", m_userId, " reached the limit of ", limit, " ", db::quotas::tableOf(kind));
    throw HttpError(413, Text(Msg::QuotaRecords, {limit, Text::Choices{k.words}}));
  }
}

void AccountQuota::requireSuggestionToday()
{
  // A sliding window of 24 hours, not a calendar day.
  const auto recent = db::quotas::suggestionsSince(m_sql, m_userId, unixNow() - 24 * 3600);
  if (recent.count < m_limits.suggestionsPerDay)
    return;
  // The day's first suggestion leaving the 24 hours frees a place; with a
  // limit of 0 there is none to wait for, and a day is as good a guess as any.
  const long long wait =
      recent.oldest ? std::max<long long>(1, *recent.oldest + 24 * 3600 - unixNow()) : 24 * 3600;
  // The message gives minutes, rounded up so that nobody is told to return too early: 61 seconds
  // become 2 minutes. The header below keeps the seconds.
  HttpError e(429, Text(Msg::QuotaSuggestionsPerDay,
                        {m_limits.suggestionsPerDay, static_cast<std::int64_t>((wait + 59) / 60)}));
  e.headers.emplace_back("Retry-After", std::to_string(wait));
  throw e;
}

void AccountQuota::requireFits(const Field& field, const std::optional<std::string>& value, bool note) const
{
  // Null takes no room and passes; a text of exactly the limit passes too.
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

std::int64_t AccountQuota::bytesOf(RecordKind kind, std::int64_t id) const
{
  return db::quotas::bytesOf(m_sql, kind, m_userId, id);
}

void AccountQuota::requireStorage(std::int64_t delta)
{
  // The total is changed before the check, so a refusal below must also undo this update.
  std::optional<std::int64_t> now = db::quotas::addStored(m_sql, m_userId, delta);
  // Unknown, or below zero (which no account can be): count afresh. The
  // count is taken after the write, so it includes it.
  if (!now || *now < 0) {
    now = db::quotas::storageUsed(m_sql, m_userId);
    db::quotas::setStored(m_sql, m_userId, *now);
  }
  // A write that shrinks the account passes even over budget: at 1500 bytes with a budget of 1000,
  // a change of -100 goes through.
  if (delta > 0 && *now > m_limits.storageBytes) {
    log::info("quota", "user ", m_userId, " reached the storage budget of ", m_limits.storageBytes, " bytes");
    // Shown in units of 1024 bytes, rounded up: 1025 bytes read as 2.
    throw HttpError(413, Text(Msg::QuotaStorage, {(m_limits.storageBytes + 1023) / 1024}));
  }
}

} // namespace brivane
