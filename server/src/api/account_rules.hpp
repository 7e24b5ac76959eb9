#pragma once

#include "api/validation.hpp"
#include "app.hpp"

#include <cstdint>
#include <string>

// What sign-in, sign-up and the password routes share: the rules of an
// address and a new password, and the hourly limits on failures.
namespace brivane::accounts {

constexpr std::size_t kMinPassword = 6; // what the client's forms accept
constexpr std::size_t kMaxPassword = 1024;

std::string requireEmail(FieldReader& f);
std::string requireNewPassword(FieldReader& f);

// Failures (or mails) of `kind` against the account within the hour before
// `now`, all of them or only those from `address`; `oldest` receives the
// earliest one's time.
long long recentFailures(soci::session& sql, long long now, long long userId, const std::string& kind,
                         const std::string* address, long long& oldest);
// Dates a failure (or a reset mail) against the account. Rows from outside
// the window, the past hour's as much as a wrong clock's future, go.
void recordFailure(soci::session& sql, long long now, long long userId, const std::string& kind,
                   const std::string& address);
// The answer of every limit: 429 with the seconds to wait.
[[nodiscard]] HttpError tooManyAttempts(long long oldestFailure, long long now);

// The sign-in and account routes register the password routes with theirs.
void registerPasswordRoutes(Router& router, App& app);

} // namespace brivane::accounts
