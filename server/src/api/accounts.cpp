// Accounts: sign-up, sign-in, sign-out, the signed-in user.
#include "api/account_rules.hpp"
#include "api/json_util.hpp"
#include "api/record_helpers.hpp"
#include "db/accounts.hpp"
#include "db/sessions.hpp"
#include "log.hpp"

#include <regex>

namespace brivane {
namespace json = boost::json;
using namespace accounts;

namespace {

// Verifies against a fixed hash when the account does not exist, so the
// answer time does not tell whether an address is registered.
const std::string& dummyHash(App& app)
{
  static const std::string hash = crypto::hashPassword("brivane-no-such-user", app.passwordCost());
  return hash;
}

Response login(App& app, RouteContext& ctx)
{
  app.rateLimit("login", ctx.request);
  FieldReader f(app.parseBody(ctx.request));
  const std::string email = normaliseEmail(f.text(field::email, 254, true).value_or(""));
  const std::string password = f.text(field::password, kMaxPassword, true).value_or("");
  f.finish();

  const std::string& address = ctx.request.remoteAddress;
  std::optional<db::accounts::Credentials> account;
  long long failures = 0, oldest = 0;
  const long long limit = app.settings().loginFailuresPerHour;
  const long long now = app.clock().now();
  app.db().read([&](soci::session& sql) {
    account = db::accounts::credentials(sql, email);
    if (!account)
      return;
    // An address the owner signed in from before has a budget of its own,
    // so that guessing from elsewhere does not lock the owner out.
    const bool known = db::accounts::knownAddress(sql, account->userId, address);
    failures = recentFailures(sql, now, account->userId, "login", known ? &address : nullptr, oldest);
  });
  if (!account) {
    (void)crypto::verifyPassword(dummyHash(app), password);
    throw HttpError(401, Text(Msg::WrongCredentials));
  }
  const long long userId = account->userId;
  const std::string& hash = account->passwordHash;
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
      if (db::accounts::lock(sql, userId))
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
    if (db::accounts::lock(sql, userId) != hash)
      return std::nullopt;
    if (!upgraded.empty())
      db::accounts::upgradePasswordHash(sql, userId, upgraded, hash);
    db::accounts::rememberAddress(sql, userId, address, unixNow());
    return app.createSession(sql, userId);
  });
  if (!token) {
    log::info("accounts", "sign-in refused: the password changed while it was being checked");
    throw HttpError(401, Text(Msg::WrongCredentials));
  }
  // Refusals before this point stay in the language the request asked for:
  // the account's own would tell whether the address is registered.
  ctx.language = languageOfTag(account->language);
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
  app.step("registration-hashed", ctx.request);
  const HttpError taken(409, Text(Msg::EmailTaken));
  db::accounts::Created created = db::accounts::Created::Yes;
  try {
    created = app.db().write(
        [&](soci::session& sql) { return db::accounts::create(sql, email, name, hash, language, unixNow()); });
  } catch (const soci::soci_error& e) {
    // Another request registered the same address between the check and the insert.
    if (classifyDbFailure(e) == DbFailure::UniqueViolation)
      throw taken;
    throw;
  }
  if (created == db::accounts::Created::EmailTaken)
    throw taken;
  log::info("accounts", "new account registered");
  return jsonResponse(200, json::object{{"result", true}, {"message", say(Msg::AccountCreated, ctx.language)}});
}

Response checkEmail(App& app, RouteContext& ctx)
{
  app.rateLimit("check-email", ctx.request);
  FieldReader f(app.parseBody(ctx.request));
  const std::string email = normaliseEmail(f.text(field::email, 254, true).value_or(""));
  f.finish();
  const bool taken = app.db().read([&](soci::session& sql) { return db::accounts::emailTaken(sql, email); });
  return jsonResponse(200, json::object{{"result", taken}});
}

// Ends this sign-in on the server: the token stops working at once and the
// export addresses made with it stop answering.
Response logout(App& app, RouteContext& ctx)
{
  const App::SessionInfo session = app.session(ctx);
  app.db().write([&](soci::session& sql) { db::sessions::end(sql, session.tokenHash); });
  return jsonResponse(200, json::object{{"result", true}, {"message", say(Msg::SignedOut, ctx.language)}});
}

Response getUser(App& app, RouteContext& ctx)
{
  const std::int64_t userId = app.authenticate(ctx);
  return jsonResponse(200, json::object{{"data", app.db().read([&](soci::session& sql) {
                                           return signedInUser(sql, userId);
                                         })}});
}

Response deleteUser(App& app, RouteContext& ctx)
{
  const std::int64_t userId = app.authenticate(ctx);
  (void)app.parseBody(ctx.request);
  // Foreign keys cascade to every record, session, vote and export of the user.
  app.db().write([&](soci::session& sql) { db::accounts::remove(sql, userId); });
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

  json::object user = app.db().write([&](soci::session& sql) {
    if (language)
      db::accounts::setLanguage(sql, userId, *language);
    if (nameGiven)
      db::accounts::setName(sql, userId, name);
    return signedInUser(sql, userId);
  });
  return jsonResponse(200, json::object{{"result", true}, {"data", std::move(user)}});
}

} // namespace

void registerAccountRoutes(Router& r, App& app)
{
  auto bind = binder(app);
  r.add(Method::Post, "/login", bind(login));
  r.add(Method::Post, "/register", bind(registerAccount));
  r.add(Method::Post, "/check-email", bind(checkEmail));
  registerPasswordRoutes(r, app);
  r.add(Method::Post, "/logout", bind(logout));
  r.add(Method::Get, "/user", bind(getUser));
  r.add(Method::Delete, "/user", bind(deleteUser));
  r.add(Method::Post, "/set-user-fields", bind(setUserFields));
}

} // namespace brivane
