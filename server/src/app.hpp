#pragma once

#include "crypto.hpp"
#include "database.hpp"
#include "http_types.hpp"
#include "mailer.hpp"
#include "rate_limiter.hpp"
#include "router.hpp"
#include "settings.hpp"

#include <boost/json/object.hpp>

#include <cstdint>
#include <memory>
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
  [[nodiscard]] Mailer& mailer() { return *m_mailer; }
  [[nodiscard]] crypto::PasswordCost passwordCost() const
  {
    return {m_settings.argon2MemoryMiB, m_settings.argon2Iterations};
  }

  // The signed-in user of "Authorization: Bearer <token>"; 401 otherwise.
  [[nodiscard]] std::int64_t authenticate(const Request& request);
  // 429 when the client address used up its budget for `endpoint`.
  void rateLimit(std::string_view endpoint, const Request& request);
  [[nodiscard]] boost::json::object parseBody(const Request& request) const;
  // Creates a session for the user and returns its token (only its hash is kept).
  [[nodiscard]] std::string createSession(soci::session& sql, std::int64_t userId);
  // Where clients reach this service, e.g. "https://localhost:8443".
  [[nodiscard]] std::string publicBase(const Request& request) const;

private:
  Settings m_settings;
  std::unique_ptr<Database> m_db;
  std::unique_ptr<Mailer> m_mailer;
  RateLimiter m_rateLimiter;
  Router m_router;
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

} // namespace brivane
