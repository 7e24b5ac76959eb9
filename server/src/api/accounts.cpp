// Accounts: sign-up, sign-in, password reset, the signed-in user.
#include "app.hpp"
#include "api/json_util.hpp"
#include "log.hpp"
#include "db/records.hpp"
#include "api/validation.hpp"

#include <regex>

namespace brivane {
namespace json = boost::json;

namespace {

constexpr std::size_t kMinPassword = 6; // what the client's forms accept
constexpr std::size_t kMaxPassword = 1024;
constexpr std::int64_t kResetCodeSeconds = 10 * 60;
constexpr long long kResetMaxFailures = 5;
// A notice that could not be delivered within a day is no longer news.
constexpr std::int64_t kNoticeSeconds = 24 * 3600;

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

// Verifies against a fixed hash when the account does not exist, so the
// answer time does not tell whether an address is registered.
const std::string& dummyHash(App& app)
{
  static const std::string hash = crypto::hashPassword("brivane-no-such-user", app.passwordCost());
  return hash;
}

std::string resetCodeHash(long long userId, const std::string& code)
{
  return crypto::sha256Hex("reset:" + std::to_string(userId) + ":" + code);
}

constexpr long long kFailureWindow = 3600;
// Rows dated this far ahead of our clock still count: instances sharing the
// database never agree to the second. Anything later was written by a clock
// that was wrong, and counting it would lock an account out for as long as
// the clock was ahead once it is put right.
constexpr long long kClockTolerance = 60;

// Failures (or mails) of `kind` against the account within the hour before
// `now`, all of them or only those from `address`; `oldest` receives the
// earliest one's time.
long long recentFailures(soci::session& sql, long long now, long long userId, const std::string& kind,
                         const std::string* address, long long& oldest)
{
  const long long since = now - kFailureWindow, until = now + kClockTolerance;
  long long count = 0;
  soci::indicator oldestInd = soci::i_null;
  if (address)
    sql << "SELECT COUNT(*), MIN(at) FROM account_failures WHERE user_id = :u AND kind = :k AND at > :s AND "
           "at <= :n AND address = :a",
        soci::into(count), soci::into(oldest, oldestInd), soci::use(userId), soci::use(kind), soci::use(since),
        soci::use(until), soci::use(*address);
  else
    sql << "SELECT COUNT(*), MIN(at) FROM account_failures WHERE user_id = :u AND kind = :k AND at > :s AND "
           "at <= :n",
        soci::into(count), soci::into(oldest, oldestInd), soci::use(userId), soci::use(kind), soci::use(since),
        soci::use(until);
  if (oldestInd != soci::i_ok)
    oldest = now;
  return count;
}

// Locks the account's row for the rest of the transaction, so that a
// password change or a deletion waits for us or has already happened.
// Returns the stored password hash, or nothing when the account is gone.
std::optional<std::string> lockAccount(App& app, soci::session& sql, long long userId)
{
  std::string hash;
  soci::indicator ind = soci::i_null;
  sql << std::string("SELECT password_hash FROM users WHERE id = :u") + app.db().forUpdate(), soci::into(hash, ind),
      soci::use(userId);
  if (!sql.got_data() || ind != soci::i_ok)
    return std::nullopt;
  return hash;
}

// Dates a failure (or a reset mail) against the account. Rows from outside
// the window, the past hour's as much as a wrong clock's future, go.
void recordFailure(soci::session& sql, long long now, long long userId, const std::string& kind,
                   const std::string& address)
{
  const long long old = now - kFailureWindow, future = now + kClockTolerance;
  sql << "DELETE FROM account_failures WHERE user_id = :u AND (at <= :o OR at > :f)", soci::use(userId),
      soci::use(old), soci::use(future);
  sql << "INSERT INTO account_failures (user_id, kind, address, at) VALUES (:u, :k, :a, :t)", soci::use(userId),
      soci::use(kind), soci::use(address), soci::use(now);
}

// The answer of every limit: 429 with the seconds to wait.
HttpError tooManyAttempts(long long oldestFailure, long long now)
{
  const long long wait = std::max<long long>(1, oldestFailure + kFailureWindow - now);
  HttpError e(429, Text(Msg::TooManyAttempts, {static_cast<std::int64_t>(wait)}));
  e.headers.emplace_back("Retry-After", std::to_string(wait));
  return e;
}

Response login(App& app, RouteContext& ctx)
{
  app.rateLimit("login", ctx.request);
  FieldReader f(app.parseBody(ctx.request));
  const std::string email = normaliseEmail(f.text(field::email, 254, true).value_or(""));
  const std::string password = f.text(field::password, kMaxPassword, true).value_or("");
  f.finish();

  const std::string& address = ctx.request.remoteAddress;
  long long userId = 0;
  std::string hash, language;
  soci::indicator ind = soci::i_null;
  long long failures = 0, oldest = 0;
  const long long limit = app.settings().loginFailuresPerHour;
  const long long now = app.clock().now();
  app.db().read([&](soci::session& sql) {
    sql << "SELECT id, password_hash, language FROM users WHERE email = :e", soci::into(userId, ind),
        soci::into(hash), soci::into(language), soci::use(email);
    if (ind != soci::i_ok)
      return;
    // An address the owner signed in from before has a budget of its own,
    // so that guessing from elsewhere does not lock the owner out.
    long long known = 0;
    sql << "SELECT COUNT(*) FROM account_addresses WHERE user_id = :u AND address = :a", soci::into(known),
        soci::use(userId), soci::use(address);
    failures = recentFailures(sql, now, userId, "login", known > 0 ? &address : nullptr, oldest);
  });
  if (ind != soci::i_ok) {
    (void)crypto::verifyPassword(dummyHash(app), password);
    throw HttpError(401, Text(Msg::WrongCredentials));
  }
  if (failures >= limit) {
    log::warn("accounts", "sign-in refused: account ", userId, " had ", failures, " failed sign-ins within the hour");
    throw tooManyAttempts(oldest, now);
  }
  const bool matches = crypto::verifyPassword(hash, password);
  // Parameters raised since the hash was made: upgrade it now that we know the password.
  std::string upgraded;
  if (matches && crypto::needsRehash(hash, app.passwordCost()))
    upgraded = crypto::hashPassword(password, app.passwordCost());
  app.step("login-checked", ctx.request);
  if (!matches) {
    // An account deleted while we were hashing has nothing left to count against.
    app.db().write([&](soci::session& sql) {
      if (lockAccount(app, sql, userId))
        recordFailure(sql, app.clock().now(), userId, "login", address);
    });
    throw HttpError(401, Text(Msg::WrongCredentials));
  }

  const std::optional<std::string> token = app.db().write([&](soci::session& sql) -> std::optional<std::string> {
    // The password was checked against the hash read before hashing, a
    // quarter of a second ago. If the password was changed (or the account
    // deleted) since, that password no longer opens the account: a session
    // made now would outlive the change, and an upgrade would put the old
    // password back.
    if (lockAccount(app, sql, userId) != hash)
      return std::nullopt;
    if (!upgraded.empty())
      sql << "UPDATE users SET password_hash = :h WHERE id = :u AND password_hash = :old", soci::use(upgraded),
          soci::use(userId), soci::use(hash);
    const long long seen = unixNow();
    sql << "INSERT INTO account_addresses (user_id, address, last_seen) VALUES (:u, :a, :t) "
           "ON CONFLICT (user_id, address) DO UPDATE SET last_seen = excluded.last_seen",
        soci::use(userId), soci::use(address), soci::use(seen);
    return app.createSession(sql, userId);
  });
  if (!token) {
    log::info("accounts", "sign-in refused: the password changed while it was being checked");
    throw HttpError(401, Text(Msg::WrongCredentials));
  }
  // Refusals before this point stay in the language the request asked for:
  // the account's own would tell whether the address is registered.
  ctx.language = languageOfTag(language);
  return jsonResponse(200, json::object{{"token", *token}, {"message", say(Msg::SignedIn, ctx.language)}});
}

Response registerAccount(App& app, RouteContext& ctx)
{
  app.rateLimit("register", ctx.request);
  FieldReader f(app.parseBody(ctx.request));
  const std::string email = requireEmail(f);
  const std::string password = requireNewPassword(f);
  auto name = f.text(field::userName, 200);
  f.finish();
  if (name && name->empty())
    name.reset();
  // The account speaks the language the sign-up asked in until the user
  // chooses another.
  const std::string language(languageCode(ctx.language));

  const std::string hash = crypto::hashPassword(password, app.passwordCost());
  const HttpError taken(409, Text(Msg::EmailTaken));
  try {
    app.db().write([&](soci::session& sql) {
      long long count = 0;
      sql << "SELECT COUNT(*) FROM users WHERE email = :e", soci::into(count), soci::use(email);
      if (count > 0)
        throw taken;
      soci::indicator nameInd = name ? soci::i_ok : soci::i_null;
      std::string nameValue = name.value_or("");
      const long long now = unixNow();
      sql << "INSERT INTO users (email, name, password_hash, language, created_at) VALUES (:e, :n, :h, :l, :t)",
          soci::use(email), soci::use(nameValue, nameInd), soci::use(hash), soci::use(language), soci::use(now);
    });
  } catch (const soci::soci_error& e) {
    // Another request registered the same address between the check and the insert.
    if (classifyDbFailure(e) == DbFailure::UniqueViolation)
      throw taken;
    throw;
  }
  log::info("accounts", "new account registered");
  return jsonResponse(200, json::object{{"result", true}, {"message", say(Msg::AccountCreated, ctx.language)}});
}

Response checkEmail(App& app, RouteContext& ctx)
{
  app.rateLimit("check-email", ctx.request);
  FieldReader f(app.parseBody(ctx.request));
  const std::string email = normaliseEmail(f.text(field::email, 254, true).value_or(""));
  f.finish();
  long long count = 0;
  app.db().read([&](soci::session& sql) {
    sql << "SELECT COUNT(*) FROM users WHERE email = :e", soci::into(count), soci::use(email);
  });
  return jsonResponse(200, json::object{{"result", count > 0}});
}

Response resetPassword(App& app, RouteContext& ctx)
{
  app.rateLimit("reset-password", ctx.request);
  FieldReader f(app.parseBody(ctx.request));
  const std::string email = requireEmail(f);
  f.finish();

  const std::string code = crypto::randomDigits(6);
  const std::string& address = ctx.request.remoteAddress;
  const long long mailLimit = app.settings().resetMailsPerHour;
  // The mail is queued in the same transaction as its code; the answer never
  // waits for the mail server.
  const bool queued = app.db().write([&](soci::session& sql) {
    long long userId = 0;
    soci::indicator ind = soci::i_null;
    sql << "SELECT id FROM users WHERE email = :e", soci::into(userId, ind), soci::use(email);
    if (ind != soci::i_ok || !lockAccount(app, sql, userId))
      return false;
    // Anyone may ask for a code to any address, from as many addresses as
    // they have: the mails an inbox receives are counted per account, in
    // the database so that every instance counts them together. Past the
    // limit the code already mailed stays valid and nothing is sent; the
    // answer stays the same, since a different one would tell that the
    // address is registered.
    const long long now = app.clock().now();
    long long oldest = 0;
    if (recentFailures(sql, now, userId, "reset-mail", nullptr, oldest) >= mailLimit) {
      log::warn("accounts", "reset code not sent: account ", userId, " was sent ", mailLimit,
                " codes within the hour");
      return false;
    }
    recordFailure(sql, now, userId, "reset-mail", address);
    const std::string hash = resetCodeHash(userId, code);
    const long long expires = unixNow() + kResetCodeSeconds;
    sql << "DELETE FROM password_resets WHERE user_id = :u", soci::use(userId);
    sql << "INSERT INTO password_resets (user_id, code_hash, expires_at, failed_attempts) VALUES (:u, :h, :x, 0)",
        soci::use(userId), soci::use(hash), soci::use(expires);
    app.mail().enqueue(sql,
                       {email, "Your Brivane password reset code",
                        "Hello,\n\nyour code to reset your Brivane password is:\n\n    " + code +
                            "\n\nIt is valid for 10 minutes and can be used once. If you did not ask for it, "
                            "ignore this mail; your password stays as it is.\n"},
                       expires);
    return true;
  });
  if (queued)
    app.mail().wake();
  // The same answer whether or not the address is registered.
  return jsonResponse(200, json::object{{"result", true}, {"message", say(Msg::ResetCodeSent, ctx.language)}});
}

Response verifyResetPassword(App& app, RouteContext& ctx)
{
  app.rateLimit("verify-reset-password", ctx.request);
  json::object body = app.parseBody(ctx.request);
  // A code typed as a number loses its leading zeros; put them back.
  if (json::value* otp = body.if_contains("otp"); otp && otp->is_int64()) {
    std::string digits = std::to_string(otp->as_int64());
    if (digits.size() < 6)
      digits.insert(0, 6 - digits.size(), '0');
    *otp = digits;
  }
  FieldReader f(body);
  const std::string email = normaliseEmail(f.text(field::email, 254, true).value_or(""));
  const std::string code = f.text(field::resetCode, 32, true).value_or("");
  f.finish();

  const std::string& address = ctx.request.remoteAddress;
  const long long limit = app.settings().resetFailuresPerHour;
  std::optional<long long> lockedSince;
  const long long now = app.clock().now();
  const std::optional<std::string> token = app.db().write([&](soci::session& sql) -> std::optional<std::string> {
    long long userId = 0, expires = 0, failures = 0;
    std::string hash;
    soci::indicator ind = soci::i_null;
    lockedSince.reset();
    // The row lock makes parallel guesses at one code count one after the other.
    sql << std::string("SELECT r.user_id, r.code_hash, r.expires_at, r.failed_attempts FROM password_resets r "
                       "JOIN users u ON u.id = r.user_id WHERE u.email = :e") + app.db().forUpdate(),
        soci::into(userId, ind), soci::into(hash), soci::into(expires), soci::into(failures), soci::use(email);
    if (ind != soci::i_ok)
      return std::nullopt;
    // However many codes were asked for, an account takes only so many wrong ones an hour.
    long long oldest = 0;
    if (recentFailures(sql, now, userId, "reset", nullptr, oldest) >= limit) {
      lockedSince = oldest;
      return std::nullopt;
    }
    if (expires <= unixNow() || failures >= kResetMaxFailures) {
      sql << "DELETE FROM password_resets WHERE user_id = :u", soci::use(userId);
      return std::nullopt;
    }
    if (!crypto::constantTimeEquals(hash, resetCodeHash(userId, code))) {
      recordFailure(sql, now, userId, "reset", address);
      if (failures + 1 >= kResetMaxFailures)
        sql << "DELETE FROM password_resets WHERE user_id = :u", soci::use(userId);
      else
        sql << "UPDATE password_resets SET failed_attempts = failed_attempts + 1 WHERE user_id = :u",
            soci::use(userId);
      return std::nullopt;
    }
    // Whoever knows the code owns the account now: every other sign-in ends.
    sql << "DELETE FROM password_resets WHERE user_id = :u", soci::use(userId);
    sql << "DELETE FROM sessions WHERE user_id = :u", soci::use(userId);
    return app.createSession(sql, userId);
  });
  if (lockedSince) {
    log::warn("accounts", "reset code refused: too many wrong codes for one account within the hour");
    throw tooManyAttempts(*lockedSince, now);
  }
  if (!token)
    throw HttpError(422, Text(Msg::WrongCode));
  return jsonResponse(200, json::object{{"token", *token}, {"result", true}});
}

Response newPasswordCreate(App& app, RouteContext& ctx)
{
  const App::SessionInfo session = app.session(ctx);
  app.rateLimit("new-password-create", ctx.request);
  FieldReader f(app.parseBody(ctx.request));
  const std::string password = requireNewPassword(f);
  f.finish();
  const std::string hash = crypto::hashPassword(password, app.passwordCost());
  app.step("password-hashed", ctx.request);
  const long long uid = session.userId;
  // Every other sign-in of the account ends with the password change, and
  // with them their export addresses.
  const std::optional<std::string> token = app.db().write([&](soci::session& sql) -> std::optional<std::string> {
    // While we were hashing, the account may have been deleted, or another
    // password change or a reset code may have ended this very sign-in: it
    // no longer speaks for the account, and the change that ended it stands.
    if (!lockAccount(app, sql, uid))
      return std::nullopt;
    long long alive = 0;
    sql << "SELECT COUNT(*) FROM sessions WHERE token_hash = :h", soci::into(alive), soci::use(session.tokenHash);
    if (alive == 0)
      return std::nullopt;
    sql << "UPDATE users SET password_hash = :h WHERE id = :u", soci::use(hash), soci::use(uid);
    sql << "DELETE FROM sessions WHERE user_id = :u", soci::use(uid);
    sql << "DELETE FROM password_resets WHERE user_id = :u", soci::use(uid);
    // The owner hears of the change even when it was not them.
    std::string email;
    sql << "SELECT email FROM users WHERE id = :u", soci::into(email), soci::use(uid);
    app.mail().enqueue(sql,
                       {email, "Your Brivane password was changed",
                        "Hello,\n\nthe password of your Brivane account was just changed, and every other "
                        "sign-in of the account has ended.\n\nIf this was not you, ask for a reset code in the "
                        "application (\"Forgot password\") at once to take the account back.\n"},
                       unixNow() + kNoticeSeconds);
    return app.createSession(sql, uid);
  });
  if (!token)
    throw HttpError(401, Text(Msg::SignInAgain));
  app.mail().wake();
  return jsonResponse(200, json::object{{"token", *token},
                                        {"result", true},
                                        {"message", say(Msg::PasswordChanged, ctx.language)}});
}

// Ends this sign-in on the server: the token stops working at once and the
// export addresses made with it stop answering.
Response logout(App& app, RouteContext& ctx)
{
  const App::SessionInfo session = app.session(ctx);
  app.db().write([&](soci::session& sql) {
    sql << "DELETE FROM sessions WHERE token_hash = :h", soci::use(session.tokenHash);
  });
  return jsonResponse(200, json::object{{"result", true}, {"message", say(Msg::SignedOut, ctx.language)}});
}

Response getUser(App& app, RouteContext& ctx)
{
  const std::int64_t userId = app.authenticate(ctx);
  return jsonResponse(200, json::object{{"data", app.db().read([&](soci::session& sql) {
                                           return records::user(sql, userId);
                                         })}});
}

Response deleteUser(App& app, RouteContext& ctx)
{
  const std::int64_t userId = app.authenticate(ctx);
  (void)app.parseBody(ctx.request);
  const long long uid = userId;
  // Foreign keys cascade to every record, session, vote and export of the user.
  app.db().write([&](soci::session& sql) { sql << "DELETE FROM users WHERE id = :u", soci::use(uid); });
  log::info("accounts", "account deleted");
  return jsonResponse(200, json::object{{"result", true}, {"message", say(Msg::AccountDeleted, ctx.language)}});
}

Response setUserFields(App& app, RouteContext& ctx)
{
  const std::int64_t userId = app.authenticate(ctx);
  const json::object body = app.parseBody(ctx.request);
  FieldReader f(body);
  static const std::regex languageCodePattern("^[A-Za-z]{2,3}([-_][A-Za-z0-9]{2,8})?$");
  std::optional<std::string> language, name;
  bool nameGiven = false;
  if (f.has(field::language)) {
    language = f.text(field::language, 16, true);
    if (language && !std::regex_match(*language, languageCodePattern)) {
      f.addError(Text(Msg::NotLanguageCode, {&field::language}));
      language.reset();
    }
  }
  if (f.has(field::userName)) {
    nameGiven = true;
    name = f.text(field::userName, 200);
  }
  if (const json::value* pairs = body.if_contains("fields"); pairs && pairs->is_array()) {
    for (const json::value& p : pairs->as_array()) {
      const json::object* o = p.if_object();
      const json::value* key = o ? o->if_contains("key") : nullptr;
      if (key && key->is_string() && key->as_string() != field::language.key &&
          key->as_string() != field::userName.key) {
        f.addError(Text(Msg::OnlyLanguageAndName));
        break;
      }
    }
  }
  if (!f.has(field::language) && !nameGiven)
    f.addError(Text(Msg::Required, {&field::language}));
  f.finish();

  const long long uid = userId;
  json::object user = app.db().write([&](soci::session& sql) {
    if (language)
      sql << "UPDATE users SET language = :l WHERE id = :u", soci::use(*language), soci::use(uid);
    if (nameGiven) {
      soci::indicator ind = name ? soci::i_ok : soci::i_null;
      std::string value = name.value_or("");
      sql << "UPDATE users SET name = :n WHERE id = :u", soci::use(value, ind), soci::use(uid);
    }
    return records::user(sql, userId);
  });
  return jsonResponse(200, json::object{{"result", true}, {"data", std::move(user)}});
}

} // namespace

void registerAccountRoutes(Router& r, App& app)
{
  auto bind = [&app](Response (*fn)(App&, RouteContext&)) {
    return [&app, fn](RouteContext& ctx) { return fn(app, ctx); };
  };
  r.add("POST", "/login", bind(login));
  r.add("POST", "/register", bind(registerAccount));
  r.add("POST", "/check-email", bind(checkEmail));
  r.add("POST", "/reset-password", bind(resetPassword));
  r.add("POST", "/verify-reset-password", bind(verifyResetPassword));
  r.add("POST", "/new-password-create", bind(newPasswordCreate));
  r.add("POST", "/logout", bind(logout));
  r.add("GET", "/user", bind(getUser));
  r.add("DELETE", "/user", bind(deleteUser));
  r.add("POST", "/set-user-fields", bind(setUserFields));
}

} // namespace brivane
