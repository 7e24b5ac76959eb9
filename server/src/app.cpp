#include "app.hpp"

#include "http/client_address.hpp"
#include "api/json_util.hpp"
#include "db/sessions.hpp"
#include "log.hpp"

#include <boost/json/array.hpp>

#include <cctype>
#include <charconv>
#include <chrono>
#include <filesystem>

namespace brivane {
namespace json = boost::json;

namespace {

std::string databaseUrl(const Settings& s)
{
  if (!s.database.empty())
    return s.database;
  return "sqlite:" + (std::filesystem::path(s.dataDir) / "brivane.sqlite3").string();
}

Response errorResponse(const HttpError& e, Language language)
{
  json::object body{{"message", e.message(language)}};
  if (std::vector<std::string> list = e.errors(language); !list.empty()) {
    json::array errors;
    for (std::string& s : list)
      errors.emplace_back(std::move(s));
    body["errors"] = std::move(errors);
  }
  if (e.data)
    body["data"] = *e.data;
  Response r = jsonResponse(e.status(), body);
  for (const auto& h : e.headers)
    r.headers.push_back(h);
  return r;
}

// Export addresses carry a secret; keep it out of the log.
std::string loggablePath(const std::string& path)
{
  if (path.rfind("/api/exports/", 0) == 0)
    return "/api/exports/...";
  return path.size() > 200 ? path.substr(0, 200) + "..." : path;
}

bool plausibleHost(const std::string& host)
{
  if (host.empty() || host.size() > 255)
    return false;
  for (unsigned char c : host)
    if (!std::isalnum(c) && c != '.' && c != '-' && c != ':' && c != '[' && c != ']')
      return false;
  return true;
}

} // namespace

std::int64_t pathId(const std::string& segment)
{
  std::int64_t id = 0;
  auto [end, ec] = std::from_chars(segment.data(), segment.data() + segment.size(), id);
  if (ec != std::errc() || end != segment.data() + segment.size() || id <= 0)
    throw notFound();
  return id;
}

App::App(Settings settings)
    : m_settings(std::move(settings)), m_rateLimiter(m_settings.authRateLimit),
      m_exportLimiter(m_settings.exportRateLimit), m_listCache(m_settings.listCacheMiB * std::size_t(1024 * 1024))
{
  std::filesystem::create_directories(m_settings.dataDir);
  std::filesystem::permissions(m_settings.dataDir, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
  m_db = std::make_unique<Database>(databaseUrl(m_settings), m_settings.dbPoolSize);
  log::info("db", "using ", m_db->description());
  m_db->migrate();
  m_mailer = makeMailer(m_settings);
  m_mailQueue = std::make_unique<MailQueue>(*m_db, *m_mailer, m_settings.smtp.timeoutSeconds,
                                            m_settings.smtp.pollSeconds);
  m_exportSweeper = std::make_unique<ExportSweeper>(*m_db, std::chrono::seconds(m_settings.exportSweepSeconds));
  m_historyPruner = std::make_unique<HistoryPruner>(*m_db, std::chrono::hours(24) * m_settings.syncHistoryDays,
                                                    std::chrono::seconds(m_settings.historyPruneSeconds));

  registerAccountRoutes(m_router, *this);
  registerClientRoutes(m_router, *this);
  registerProjectRoutes(m_router, *this);
  registerTransactionRoutes(m_router, *this);
  registerLogRoutes(m_router, *this);
  registerExportRoutes(m_router, *this);
  registerReferenceRoutes(m_router, *this);
  registerSuggestionRoutes(m_router, *this);
  registerChangeRoutes(m_router, *this);
  registerBillingRoutes(m_router, *this);
}

App::~App()
{
  // The sender and sweeper threads use the database; they go first.
  m_historyPruner.reset();
  m_exportSweeper.reset();
  m_mailQueue.reset();
}

bool App::hashesPassword(const Request& request) const
{
  if (request.verb != Method::Post)
    return false;
  std::string_view path = request.path;
  while (path.size() > 1 && path.back() == '/')
    path.remove_suffix(1);
  return path == "/api/login" || path == "/api/register" || path == "/api/new-password-create";
}

bool App::answersAtOnce(const Request& request) const
{
  if (request.verb != Method::Get)
    return false;
  std::string_view path = request.path;
  while (path.size() > 1 && path.back() == '/')
    path.remove_suffix(1);
  return path == "/api/currencies" || path == "/api/configs";
}

Response App::handle(const Request& request)
{
  const auto started = std::chrono::steady_clock::now();
  Response response;
  RouteContext ctx{request, {}, languageOfAcceptLanguage(request.acceptLanguage)};
  try {
    std::string_view path = request.path;
    if (path != "/api" && path.rfind("/api/", 0) != 0)
      throw HttpError(404, Text(Msg::NothingHere));
    path.remove_prefix(4);
    Router::Match match = m_router.match(request.verb, path);
    if (!match.handler) {
      if (match.pathKnown)
        throw HttpError(405, Text(Msg::MethodNotAllowed, {request.method}));
      throw HttpError(404, Text(Msg::NothingHere));
    }
    ctx.params = std::move(match.params);
    response = (*match.handler)(ctx);
  } catch (const HttpError& e) {
    response = errorResponse(e, ctx.language);
  } catch (const DatabaseUnavailable& e) {
    // Not acknowledged, so the client may safely try again once the
    // database is back; a load balancer may also send it elsewhere.
    log::warn("http", request.method, " ", loggablePath(request.path), " answered 503: ", e.what());
    response = jsonResponse(503, json::object{{"message", say(Msg::DatabaseUnavailable, ctx.language)}});
    response.headers.emplace_back("Retry-After", "2");
  } catch (const soci::soci_error& e) {
    const DbFailure failure = classifyDbFailure(e);
    if (failure == DbFailure::UniqueViolation) {
      // Two requests created the same thing at once and this one lost.
      log::info("http", request.method, " ", loggablePath(request.path), " lost a race: ", loggableDbError(e));
      response = jsonResponse(409, json::object{{"message", say(Msg::AlreadyExists, ctx.language)}});
    } else if (failure == DbFailure::MissingReference) {
      // What the request pointed at was deleted after it was checked: the
      // whole account (its sign-in has ended) or one of its records.
      log::info("http", request.method, " ", loggablePath(request.path), " lost a race with a deletion");
      response = ctx.userId != 0 && !userExists(ctx.userId)
                     ? errorResponse(HttpError(401, Text(Msg::SignInAgain)), ctx.language)
                     : errorResponse(notFound(), ctx.language);
    } else {
      log::error("http", request.method, " ", loggablePath(request.path), " failed: ", loggableDbError(e));
      response = jsonResponse(500, json::object{{"message", say(Msg::ServerFailed, ctx.language)}});
    }
  } catch (const std::exception& e) {
    log::error("http", request.method, " ", loggablePath(request.path), " failed: ", e.what());
    response = jsonResponse(500, json::object{{"message", say(Msg::ServerFailed, ctx.language)}});
  } catch (...) {
    log::error("http", request.method, " ", loggablePath(request.path), " failed with an unknown error");
    response = jsonResponse(500, json::object{{"message", say(Msg::ServerFailed, ctx.language)}});
  }
  const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  log::debug("http", request.remoteAddress, " ", request.method, " ", loggablePath(request.path), " -> ",
             response.status, " (", ms, " ms)");
  return response;
}

App::SessionInfo App::session(RouteContext& ctx)
{
  const std::string& h = ctx.request.authorization;
  if (h.size() <= 7 || !(h.compare(0, 7, "Bearer ") == 0 || h.compare(0, 7, "bearer ") == 0))
    throw HttpError(401, Text(Msg::SignIn));
  const std::string token = h.substr(7);
  if (token.size() > 200)
    throw HttpError(401, Text(Msg::SignInAgain));
  const std::string hash = crypto::sha256Hex(token);
  const std::optional<db::sessions::Session> found =
      m_db->read([&](soci::session& sql) { return db::sessions::find(sql, hash); });
  if (!found || found->expiresAt <= unixNow())
    throw HttpError(401, Text(Msg::SignInAgain));
  ctx.language = languageOfTag(found->language);
  ctx.userId = found->userId;
  step("authenticated", ctx.request);
  return {found->userId, hash, found->dataRevision};
}

bool App::userExists(std::int64_t userId)
{
  return m_db->read([&](soci::session& sql) { return db::accounts::exists(sql, userId); });
}

void App::setStepHook(StepHook hook)
{
  std::lock_guard lock(m_stepMutex);
  m_stepHook = hook ? std::make_shared<const StepHook>(std::move(hook)) : nullptr;
}

void App::step(std::string_view name, const Request& request)
{
  std::shared_ptr<const StepHook> hook;
  {
    std::lock_guard lock(m_stepMutex);
    hook = m_stepHook;
  }
  if (hook)
    (*hook)(name, request);
}

Response App::listAnswer(RouteContext& ctx, ListCache::Kind kind,
                         std::string (*read)(soci::session&, std::int64_t))
{
  const SessionInfo s = session(ctx);
  Response response;
  if (const ListCache::Text kept = m_listCache.find(s.userId, kind, s.dataRevision)) {
    response.sharedBody = kept;
    return response;
  }
  // Read after the session check: the rows are at least as new as the
  // revision they are kept under.
  auto text = std::make_shared<const std::string>(
      m_db->read([&](soci::session& sql) { return read(sql, s.userId); }));
  response.sharedBody = text;
  m_listCache.store(s.userId, kind, s.dataRevision, std::move(text));
  return response;
}

std::string App::createSession(soci::session& sql, std::int64_t userId)
{
  const std::string token = crypto::randomToken(32);
  const std::string hash = crypto::sha256Hex(token);
  const std::int64_t now = unixNow();
  db::sessions::create(sql, userId, hash, now, now + m_settings.sessionTtlSeconds);
  return token;
}

void App::rateLimit(std::string_view endpoint, const Request& request)
{
  // Counted per limitKey: all of one IPv6 /64 shares one budget.
  if (const unsigned wait = m_rateLimiter.acquire(endpoint, limitKey(request.remoteAddress))) {
    log::warn("http", "rate limit reached on ", endpoint, " by ", request.remoteAddress);
    HttpError e(429, Text(Msg::TooManyAttempts, {static_cast<std::int64_t>(wait)}));
    e.headers.emplace_back("Retry-After", std::to_string(wait));
    throw e;
  }
}

void App::exportRateLimit(std::int64_t userId)
{
  if (const unsigned wait = m_exportLimiter.acquire("export", std::to_string(userId))) {
    log::warn("http", "export limit reached by user ", userId);
    HttpError e(429, Text(Msg::TooManyExports, {static_cast<std::int64_t>(wait)}));
    e.headers.emplace_back("Retry-After", std::to_string(wait));
    throw e;
  }
}

json::object App::parseBody(const Request& request) const
{
  return parseBodyObject(request.body, m_settings.maxJsonDepth);
}

std::string App::publicBase(const Request& request) const
{
  if (!m_settings.publicUrl.empty())
    return m_settings.publicUrl;
  if (m_settings.trustProxy && plausibleHost(request.host))
    return (m_settings.plainHttp ? "http://" : "https://") + request.host;
  if (!m_listenAddress.empty())
    return m_listenAddress;
  return std::string(m_settings.plainHttp ? "http://" : "https://") + "localhost:" +
         std::to_string(m_settings.listenPort);
}

void App::setListenAddress(std::string address) { m_listenAddress = std::move(address); }
} // namespace brivane
