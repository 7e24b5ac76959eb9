// Passwords: the reset code by mail, its check, and the signed-in change.
#include "api/account_rules.hpp"
#include "api/json_util.hpp"
#include "api/record_helpers.hpp"
#include "db/accounts.hpp"
#include "db/sessions.hpp"
#include "log.hpp"

namespace brivane::accounts {
namespace json = boost::json;

namespace {

constexpr std::int64_t kResetCodeSeconds = 10 * 60;
constexpr long long kResetMaxFailures = 5;
// A notice that could not be delivered within a day is no longer news.
constexpr std::int64_t kNoticeSeconds = 24 * 3600;

std::string resetCodeHash(long long userId, const std::string& code)
{
  return crypto::sha256Hex("reset:" + std::to_string(userId) + ":" + code);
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
    const std::optional<std::int64_t> account = db::accounts::idByEmail(sql, email);
    if (!account || !db::accounts::lock(sql, *account))
      return false;
    const long long userId = *account;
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
    const long long expires = unixNow() + kResetCodeSeconds;
    db::accounts::storeReset(sql, userId, resetCodeHash(userId, code), expires);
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
    lockedSince.reset();
    // The row lock makes parallel guesses at one code count one after the other.
    const std::optional<db::accounts::Reset> reset = db::accounts::lockReset(sql, email);
    if (!reset)
      return std::nullopt;
    const long long userId = reset->userId;
    // However many codes were asked for, an account takes only so many wrong ones an hour.
    long long oldest = 0;
    if (recentFailures(sql, now, userId, "reset", nullptr, oldest) >= limit) {
      lockedSince = oldest;
      return std::nullopt;
    }
    if (reset->expiresAt <= unixNow() || reset->failedAttempts >= kResetMaxFailures) {
      db::accounts::dropReset(sql, userId);
      return std::nullopt;
    }
    if (!crypto::constantTimeEquals(reset->codeHash, resetCodeHash(userId, code))) {
      recordFailure(sql, now, userId, "reset", address);
      if (reset->failedAttempts + 1 >= kResetMaxFailures)
        db::accounts::dropReset(sql, userId);
      else
        db::accounts::countWrongCode(sql, userId);
      return std::nullopt;
    }
    // Whoever knows the code owns the account now: every other sign-in ends.
    db::accounts::dropReset(sql, userId);
    db::sessions::endAll(sql, userId);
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
    if (!db::accounts::lock(sql, uid))
      return std::nullopt;
    if (!db::sessions::alive(sql, session.tokenHash))
      return std::nullopt;
    db::accounts::setPasswordHash(sql, uid, hash);
    db::sessions::endAll(sql, uid);
    db::accounts::dropReset(sql, uid);
    // The owner hears of the change even when it was not them.
    app.mail().enqueue(sql,
                       {db::accounts::email(sql, uid), "Your Brivane password was changed",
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

} // namespace

void registerPasswordRoutes(Router& r, App& app)
{
  auto bind = binder(app);
  r.add(Method::Post, "/reset-password", bind(resetPassword));
  r.add(Method::Post, "/verify-reset-password", bind(verifyResetPassword));
  r.add(Method::Post, "/new-password-create", bind(newPasswordCreate));
}

} // namespace brivane::accounts
