#include "api/account_rules.hpp"

#include "db/accounts.hpp"

namespace brivane::accounts {
namespace {

constexpr long long kFailureWindow = 3600;
// Rows dated this far ahead of our clock still count: instances sharing the
// database never agree to the second. Anything later was written by a clock
// that was wrong, and counting it would lock an account out for as long as
// the clock was ahead once it is put right.
constexpr long long kClockTolerance = 60;

} // namespace

std::string requireEmail(FieldReader& f)
{
  std::string email = normaliseEmail(f.text(field::email, 254, true).value_or(""));
  if (!email.empty() && !isPlausibleEmail(email))
    f.addError(Text(Msg::InvalidEmail));
  return email;
}

std::string requireNewPassword(FieldReader& f)
{
  const auto password = f.text(field::password, kMaxPassword, true);
  if (password && utf8Length(*password) < kMinPassword)
    f.addError(Text(Msg::TooShort, {&field::password, static_cast<std::int64_t>(kMinPassword)}));
  if (f.has(field::passwordConfirmation)) {
    const auto confirmation = f.text(field::passwordConfirmation, kMaxPassword);
    if (password && confirmation != password)
      f.addError(Text(Msg::PasswordsDiffer));
  }
  return password.value_or("");
}

long long recentFailures(soci::session& sql, long long now, long long userId, const std::string& kind,
                         const std::string* address, long long& oldest)
{
  const db::accounts::Failures f =
      db::accounts::failures(sql, userId, kind, address, now - kFailureWindow, now + kClockTolerance);
  oldest = f.oldest.value_or(now);
  return f.count;
}

void recordFailure(soci::session& sql, long long now, long long userId, const std::string& kind,
                   const std::string& address)
{
  db::accounts::recordFailure(sql, userId, kind, address, now, now - kFailureWindow, now + kClockTolerance);
}

HttpError tooManyAttempts(long long oldestFailure, long long now)
{
  const long long wait = std::max<long long>(1, oldestFailure + kFailureWindow - now);
  HttpError e(429, Text(Msg::TooManyAttempts, {static_cast<std::int64_t>(wait)}));
  e.headers.emplace_back("Retry-After", std::to_string(wait));
  return e;
}

} // namespace brivane::accounts
