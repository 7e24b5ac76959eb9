#pragma once

#include "clock.hpp"
#include "security/crypto.hpp"
#include "db/accounts.hpp"
#include "db/database.hpp"
#include "db/export_sweeper.hpp"
#include "db/history_pruner.hpp"
#include "http/http_types.hpp"
#include "api/list_cache.hpp"
#include "mail/mail_queue.hpp"
#include "mail/mailer.hpp"
#include "api/quotas.hpp"
#include "http/rate_limiter.hpp"
#include "http/router.hpp"
#include "settings.hpp"

#include <boost/json/object.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace brivane {

// The application behind the network layer: the route table, the database,
// the mailer and the rules every handler shares (authentication, rate
// limits, body parsing). handle() is synchronous and thread-safe; the
// network layer runs it on the worker pool.
class App {
public:
  explicit App(Settings settings);
  ~App();

  // Never throws: refusals become their 4xx answer, anything unexpected a
  // logged 500.
  [[nodiscard]] Response handle(const Request& request);

  [[nodiscard]] const Settings& settings() const { return m_settings; }
  [[nodiscard]] Database& db() { return *m_db; }
  [[nodiscard]] MailQueue& mail() { return *m_mailQueue; }
  // The clock of the limits kept in the database.
  [[nodiscard]] WallClock& clock() { return m_clock; }
  [[nodiscard]] crypto::PasswordCost passwordCost() const
  {
    return {m_settings.argon2MemoryMiB, m_settings.argon2Iterations};
  }

  // True for the requests that hash or verify a password (sign-in, sign-up,
  // password change). The network layer runs them on their own small pool so
  // that a burst of them never holds up the other requests.
  [[nodiscard]] bool hashesPassword(const Request& request) const;
  // True for the requests answered from memory without waiting on anything
  // (the currency list, the configuration): the network thread answers them
  // itself, without the round trip through the worker pool.
  [[nodiscard]] bool answersAtOnce(const Request& request) const;

  struct SessionInfo {
    std::int64_t userId = 0;
    std::string tokenHash; // the sessions row of this sign-in
    std::int64_t dataRevision = 0; // raised by every write of the user's records
  };
  // The sign-in of "Authorization: Bearer <token>"; 401 otherwise. From here
  // on the request is answered in the user's stored language.
  [[nodiscard]] SessionInfo session(RouteContext& ctx);
  // The signed-in user of "Authorization: Bearer <token>"; 401 otherwise.
  [[nodiscard]] std::int64_t authenticate(RouteContext& ctx) { return session(ctx).userId; }
  [[nodiscard]] bool userExists(std::int64_t userId);
  // Runs fn(soci::session&) in a write transaction that also raises the
  // user's data revision, which tells every instance that the user's lists
  // changed. Every change of a user's clients, projects, transactions or
  // logs goes through here.
  template <class Fn>
  auto writeRecords(std::int64_t userId, Fn&& fn)
  {
    return m_db->write([&](soci::session& sql) {
      // The account was deleted after the request's token was accepted.
      if (!db::accounts::raiseDataRevision(sql, userId))
        throw HttpError(401, Text(Msg::SignInAgain));
      return fn(sql);
    });
  }
  // The answer to a list request of the signed-in user: the text kept from
  // an earlier read at the same data revision, else read(sql, userId)'s.
  [[nodiscard]] Response listAnswer(RouteContext& ctx, ListCache::Kind kind,
                                    std::string (*read)(soci::session&, std::int64_t));
  [[nodiscard]] ListCache& listCache() { return m_listCache; }
  // The quota of the user, read inside the write transaction `sql` that is
  // about to add to the user's records.
  [[nodiscard]] AccountQuota quota(soci::session& sql, std::int64_t userId)
  {
    return AccountQuota(sql, m_settings.quotas, userId);
  }
  // 429 when the client address used up its budget for `endpoint`.
  void rateLimit(std::string_view endpoint, const Request& request);
  // 429 when the user used up their export budget.
  void exportRateLimit(std::int64_t userId);
  [[nodiscard]] boost::json::object parseBody(const Request& request) const;
  // Creates a session for the user and returns its token (only its hash is kept).
  [[nodiscard]] std::string createSession(soci::session& sql, std::int64_t userId);
  // Where clients reach this service, e.g. "https://localhost:8443": the
  // configured public address, else (behind a trusted proxy) the Host header,
  // else the address the server listens on. Never an arbitrary Host header,
  // which anyone can set to send a victim's download link elsewhere.
  [[nodiscard]] std::string publicBase(const Request& request) const;
  // The listening address ("https://127.0.0.1:8443"), once the socket is bound.
  void setListenAddress(std::string address);

  // A request passes named steps where another request can overtake it: a
  // sign-in between its password check and the write that relies on it
  // ("login-checked"), a password change between hashing and storing
  // ("password-hashed"), any request right after its token was accepted
  // ("authenticated"). A hook set here runs at each of them, on the
  // request's thread; tests use it to hold a request there and make a race
  // happen every time instead of now and then. The service sets none.
  using StepHook = std::function<void(std::string_view step, const Request& request)>;
  void setStepHook(StepHook hook);
  void step(std::string_view name, const Request& request);

private:
  Settings m_settings;
  std::unique_ptr<Database> m_db;
  std::unique_ptr<Mailer> m_mailer;
  std::unique_ptr<MailQueue> m_mailQueue;
  std::unique_ptr<ExportSweeper> m_exportSweeper;
  std::unique_ptr<HistoryPruner> m_historyPruner;
  RateLimiter m_rateLimiter;
  RateLimiter m_exportLimiter;
  ListCache m_listCache;
  std::string m_listenAddress;
  Router m_router;
  WallClock m_clock;
  std::mutex m_stepMutex;
  std::shared_ptr<const StepHook> m_stepHook;
};

// A record id from the path: a positive decimal number, else 404 (a path
// with a malformed id names no record).
[[nodiscard]] std::int64_t pathId(const std::string& segment);

void registerAccountRoutes(Router& router, App& app);
void registerClientRoutes(Router& router, App& app);
void registerProjectRoutes(Router& router, App& app);
void registerTransactionRoutes(Router& router, App& app);
void registerLogRoutes(Router& router, App& app);
void registerExportRoutes(Router& router, App& app);
void registerReferenceRoutes(Router& router, App& app);
void registerSuggestionRoutes(Router& router, App& app);
void registerChangeRoutes(Router& router, App& app);
void registerBillingRoutes(Router& router, App& app);

} // namespace brivane
