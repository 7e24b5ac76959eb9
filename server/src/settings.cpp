#include "settings.hpp"

#include <charconv>
#include <cstdlib>
#include <functional>
#include <map>

namespace brivane {
namespace {

struct Option {
  std::string name;    // without the leading "--"
  std::string env;     // environment variable of the same setting
  std::string arg;     // placeholder in --help; empty for a flag
  std::string help;
  std::function<std::string(Settings&, const std::string&)> apply; // returns an error text
  // Given more than once, each value is applied; the environment variable
  // then holds the values separated by commas.
  bool repeatable = false;
};

template <class T>
bool parseNumber(const std::string& text, T& out)
{
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

bool parseBool(const std::string& text, bool& out)
{
  if (text == "1" || text == "true" || text == "yes" || text == "on") {
    out = true;
    return true;
  }
  if (text == "0" || text == "false" || text == "no" || text == "off") {
    out = false;
    return true;
  }
  return false;
}

std::string parseListen(const std::string& text, Settings& s)
{
  const auto colon = text.rfind(':');
  if (colon == std::string::npos)
    return "--listen needs HOST:PORT";
  std::string host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  unsigned port = 0;
  if (host.empty() || !parseNumber(text.substr(colon + 1), port) || port > 65535)
    return "--listen needs HOST:PORT with a port from 0 to 65535";
  s.listenHost = host;
  s.listenPort = static_cast<unsigned short>(port);
  return {};
}

template <class T>
std::function<std::string(Settings&, const std::string&)> number(T Settings::*member, const char* name, T min, T max)
{
  return [=](Settings& s, const std::string& v) -> std::string {
    T n{};
    if (!parseNumber(v, n) || n < min || n > max)
      return std::string("--") + name + " needs a whole number from " + std::to_string(min) + " to " +
             std::to_string(max);
    s.*member = n;
    return {};
  };
}

std::function<std::string(Settings&, const std::string&)> quota(std::int64_t QuotaLimits::*member, const char* name,
                                                                std::int64_t min, std::int64_t max)
{
  return [=](Settings& s, const std::string& v) -> std::string {
    std::int64_t n = 0;
    if (!parseNumber(v, n) || n < min || n > max)
      return std::string("--") + name + " needs a whole number from " + std::to_string(min) + " to " +
             std::to_string(max);
    s.quotas.*member = n;
    return {};
  };
}

std::function<std::string(Settings&, const std::string&)> text(std::string Settings::*member)
{
  return [=](Settings& s, const std::string& v) -> std::string {
    s.*member = v;
    return {};
  };
}

std::function<std::string(Settings&, const std::string&)> flag(bool Settings::*member, const char* name)
{
  return [=](Settings& s, const std::string& v) -> std::string {
    bool b = false;
    if (!parseBool(v, b))
      return std::string("--") + name + " takes true or false";
    s.*member = b;
    return {};
  };
}

// "a, b,c" -> {"a", "b", "c"}; empty items are left out.
std::vector<std::string> listItems(const std::string& text)
{
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string::npos)
      end = text.size();
    std::string item = text.substr(start, end - start);
    item.erase(0, item.find_first_not_of(" \t"));
    item.erase(item.find_last_not_of(" \t") + 1);
    if (!item.empty())
      items.push_back(std::move(item));
    start = end + 1;
  }
  return items;
}

std::string versionText(std::string& out, const std::string& v, const char* name)
{
  unsigned long long n = 0;
  if (!parseNumber(v, n))
    return std::string("--") + name + " needs a build number (decimal digits)";
  out = std::to_string(n);
  return {};
}

const std::vector<Option>& options()
{
  static const std::vector<Option> all{
      {"listen", "BRIVANE_LISTEN", "HOST:PORT", "address to listen on (default 127.0.0.1:8443; port 0 picks a free one)",
       [](Settings& s, const std::string& v) { return parseListen(v, s); }},
      {"data-dir", "BRIVANE_DATA_DIR", "DIR", "directory for the database, TLS files and the mail outbox (required)",
       text(&Settings::dataDir)},
      {"database", "BRIVANE_DATABASE", "URL",
       "sqlite:PATH or postgresql://user:pass@host/db (default: sqlite file DIR/brivane.sqlite3)",
       text(&Settings::database)},
      {"tls-cert", "BRIVANE_TLS_CERT", "FILE", "PEM certificate chain (default: made by the local CA in DIR/tls/)",
       text(&Settings::tlsCert)},
      {"tls-key", "BRIVANE_TLS_KEY", "FILE", "PEM private key of --tls-cert", text(&Settings::tlsKey)},
      {"tls-name", "BRIVANE_TLS_NAMES", "NAME",
       "another host name or IP address clients reach the service by, added to the certificate of the local CA "
       "beside localhost, 127.0.0.1 and ::1 (repeatable; the variable takes a comma-separated list)",
       [](Settings& s, const std::string& v) {
         TlsNameParse parsed = parseTlsName(v);
         if (parsed.name)
           s.tlsNames.push_back(std::move(*parsed.name));
         return parsed.error;
       },
       true},
      {"plain-http", "BRIVANE_PLAIN_HTTP", "", "serve plain HTTP (only behind a TLS-terminating proxy)",
       flag(&Settings::plainHttp, "plain-http")},
      {"trust-proxy", "BRIVANE_TRUST_PROXY", "", "take the client address from X-Forwarded-For (behind a proxy only)",
       flag(&Settings::trustProxy, "trust-proxy")},
      {"public-url", "BRIVANE_PUBLIC_URL", "URL",
       "address clients reach the service at, e.g. https://crm.example.com (default: the listening address; "
       "the Host header only with --trust-proxy)",
       text(&Settings::publicUrl)},
      {"smtp-host", "BRIVANE_SMTP_HOST", "HOST", "SMTP server; without it mail is written to DIR/outbox/",
       [](Settings& s, const std::string& v) { s.smtp.host = v; return std::string(); }},
      {"smtp-port", "BRIVANE_SMTP_PORT", "PORT", "SMTP port (default 587)",
       [](Settings& s, const std::string& v) {
         unsigned p = 0;
         if (!parseNumber(v, p) || p == 0 || p > 65535)
           return std::string("--smtp-port needs a port from 1 to 65535");
         s.smtp.port = static_cast<unsigned short>(p);
         return std::string();
       }},
      {"smtp-security", "BRIVANE_SMTP_SECURITY", "MODE", "starttls (default), tls (implicit, port 465) or none",
       [](Settings& s, const std::string& v) {
         if (v == "starttls")
           s.smtp.security = SmtpSecurity::StartTls;
         else if (v == "tls")
           s.smtp.security = SmtpSecurity::Tls;
         else if (v == "none")
           s.smtp.security = SmtpSecurity::None;
         else
           return std::string("--smtp-security takes starttls, tls or none");
         return std::string();
       }},
      {"smtp-user", "BRIVANE_SMTP_USER", "USER", "SMTP user name (AUTH PLAIN)",
       [](Settings& s, const std::string& v) { s.smtp.user = v; return std::string(); }},
      {"smtp-password", "BRIVANE_SMTP_PASSWORD", "PASSWORD", "SMTP password (prefer the environment variable)",
       [](Settings& s, const std::string& v) { s.smtp.password = v; return std::string(); }},
      {"mail-from", "BRIVANE_MAIL_FROM", "ADDRESS", "sender of outgoing mail (default Brivane <no-reply@localhost>)",
       [](Settings& s, const std::string& v) { s.smtp.from = v; return std::string(); }},
      {"min-app-version", "BRIVANE_MIN_APP_VERSION", "N", "minimum_application_version published in /configs (default 1)",
       [](Settings& s, const std::string& v) { return versionText(s.minimumAppVersion, v, "min-app-version"); }},
      {"current-app-version", "BRIVANE_CURRENT_APP_VERSION", "N",
       "current_application_version published in /configs (default 1)",
       [](Settings& s, const std::string& v) { return versionText(s.currentAppVersion, v, "current-app-version"); }},
      {"export-ttl", "BRIVANE_EXPORT_TTL", "SECONDS", "lifetime of an export download address (default 3600)",
       number<std::int64_t>(&Settings::exportTtlSeconds, "export-ttl", 60, 7 * 24 * 3600)},
      {"session-ttl", "BRIVANE_SESSION_TTL", "SECONDS", "lifetime of a sign-in (default 7776000, 90 days)",
       number<std::int64_t>(&Settings::sessionTtlSeconds, "session-ttl", 300, 400LL * 24 * 3600)},
      {"auth-rate-limit", "BRIVANE_AUTH_RATE_LIMIT", "N",
       "requests per minute and client address on login, check-email, reset-password, verify-reset-password "
       "(default 20)",
       number<unsigned>(&Settings::authRateLimit, "auth-rate-limit", 1, 1000000)},
      {"login-failures-per-hour", "BRIVANE_LOGIN_FAILURES_PER_HOUR", "N",
       "failed sign-ins per hour and account before further tries are refused (default 100)",
       number<unsigned>(&Settings::loginFailuresPerHour, "login-failures-per-hour", 1, 1000000)},
      {"reset-failures-per-hour", "BRIVANE_RESET_FAILURES_PER_HOUR", "N",
       "wrong reset codes per hour and account, however many codes were sent (default 10)",
       number<unsigned>(&Settings::resetFailuresPerHour, "reset-failures-per-hour", 1, 1000000)},
      {"reset-mails-per-hour", "BRIVANE_RESET_MAILS_PER_HOUR", "N",
       "reset code mails per hour and account, however many addresses ask (default 5)",
       number<unsigned>(&Settings::resetMailsPerHour, "reset-mails-per-hour", 1, 1000000)},
      {"export-rate-limit", "BRIVANE_EXPORT_RATE_LIMIT", "N", "exports per minute and user (default 10)",
       number<unsigned>(&Settings::exportRateLimit, "export-rate-limit", 1, 1000000)},
      {"max-connections", "BRIVANE_MAX_CONNECTIONS", "N", "open connections at most (default 4096)",
       number<unsigned>(&Settings::maxConnections, "max-connections", 1, 1000000)},
      {"max-connections-per-address", "BRIVANE_MAX_CONNECTIONS_PER_ADDRESS", "N",
       "open connections per client address at most (default 64; not applied with --trust-proxy)",
       number<unsigned>(&Settings::maxConnectionsPerAddress, "max-connections-per-address", 1, 1000000)},
      {"smtp-timeout", "BRIVANE_SMTP_TIMEOUT", "SECONDS",
       "time-out for connecting to the SMTP server and for each of its replies (default 30)",
       [](Settings& s, const std::string& v) {
         unsigned t = 0;
         if (!parseNumber(v, t) || t == 0 || t > 600)
           return std::string("--smtp-timeout needs a whole number from 1 to 600");
         s.smtp.timeoutSeconds = t;
         return std::string();
       }},
      {"mail-poll", "BRIVANE_MAIL_POLL", "SECONDS",
       "how often to look for mail that other instances queued or that waits for another try (default 5)",
       [](Settings& s, const std::string& v) {
         unsigned t = 0;
         if (!parseNumber(v, t) || t == 0 || t > 3600)
           return std::string("--mail-poll needs a whole number from 1 to 3600");
         s.smtp.pollSeconds = t;
         return std::string();
       }},
      {"max-body", "BRIVANE_MAX_BODY", "BYTES", "largest request body (default 1048576)",
       number<std::size_t>(&Settings::maxBodyBytes, "max-body", 1024, 64 * 1024 * 1024)},
      {"max-json-depth", "BRIVANE_MAX_JSON_DEPTH", "N", "deepest JSON nesting accepted (default 32)",
       number<unsigned>(&Settings::maxJsonDepth, "max-json-depth", 4, 256)},
      {"io-threads", "BRIVANE_IO_THREADS", "N", "threads for network and TLS (default 2)",
       number<unsigned>(&Settings::ioThreads, "io-threads", 1, 64)},
      {"worker-threads", "BRIVANE_WORKER_THREADS", "N", "threads running requests and database work (default 4)",
       number<unsigned>(&Settings::workerThreads, "worker-threads", 1, 256)},
      {"hash-threads", "BRIVANE_HASH_THREADS", "N",
       "threads for password hashing, apart from the request threads (default: one per core)",
       number<unsigned>(&Settings::hashThreads, "hash-threads", 0, 256)},
      {"db-pool", "BRIVANE_DB_POOL", "N", "database connections (default 8)",
       number<unsigned>(&Settings::dbPoolSize, "db-pool", 1, 256)},
      {"sync-history-days", "BRIVANE_SYNC_HISTORY_DAYS", "DAYS",
       "how long deletions and creation keys are kept for clients catching up after working offline (default 30)",
       number<unsigned>(&Settings::syncHistoryDays, "sync-history-days", 1, 3650)},
      {"list-cache", "BRIVANE_LIST_CACHE", "MIB",
       "memory for list answers kept until the user's data changes (default 64, 0: none)",
       number<unsigned>(&Settings::listCacheMiB, "list-cache", 0, 65536)},
      {"argon2-memory", "BRIVANE_ARGON2_MEMORY", "MIB", "argon2id memory per password hash (default 64, minimum 19)",
       number<unsigned>(&Settings::argon2MemoryMiB, "argon2-memory", kMinArgon2MemoryMiB, 4096)},
      {"argon2-iterations", "BRIVANE_ARGON2_ITERATIONS", "N", "argon2id iterations (default 3, minimum 2)",
       number<unsigned>(&Settings::argon2Iterations, "argon2-iterations", kMinArgon2Iterations, 64)},
      {"quota-clients", "BRIVANE_QUOTA_CLIENTS", "N", "clients per account (default 10000)",
       quota(&QuotaLimits::clients, "quota-clients", 0, 1000000000)},
      {"quota-projects", "BRIVANE_QUOTA_PROJECTS", "N", "projects per account (default 10000)",
       quota(&QuotaLimits::projects, "quota-projects", 0, 1000000000)},
      {"quota-transactions", "BRIVANE_QUOTA_TRANSACTIONS", "N", "transactions per account (default 200000)",
       quota(&QuotaLimits::transactions, "quota-transactions", 0, 1000000000)},
      {"quota-logs", "BRIVANE_QUOTA_LOGS", "N", "work logs per account (default 500000)",
       quota(&QuotaLimits::logs, "quota-logs", 0, 1000000000)},
      {"quota-suggestions", "BRIVANE_QUOTA_SUGGESTIONS", "N", "feature suggestions per account (default 1000)",
       quota(&QuotaLimits::suggestions, "quota-suggestions", 0, 1000000000)},
      {"quota-suggestions-per-day", "BRIVANE_QUOTA_SUGGESTIONS_PER_DAY", "N",
       "feature suggestions per account in any 24 hours (default 20)",
       quota(&QuotaLimits::suggestionsPerDay, "quota-suggestions-per-day", 0, 1000000000)},
      {"quota-note", "BRIVANE_QUOTA_NOTE", "CHARS",
       "longest note of a client, project or work log (default 10000; the forms allow no more)",
       quota(&QuotaLimits::noteChars, "quota-note", 1, 1000000)},
      {"quota-text", "BRIVANE_QUOTA_TEXT", "CHARS", "longest other text of a record (default 1000)",
       quota(&QuotaLimits::textChars, "quota-text", 1, 1000000)},
      {"quota-exports", "BRIVANE_QUOTA_EXPORTS", "N",
       "export download addresses alive per account; a new export ends the oldest (default 3)",
       quota(&QuotaLimits::exportsKept, "quota-exports", 1, 1000)},
      {"quota-storage", "BRIVANE_QUOTA_STORAGE", "BYTES",
       "text of all the records of one account (default 268435456, 256 MiB)",
       quota(&QuotaLimits::storageBytes, "quota-storage", 0, 1LL << 50)},
      {"suggestion-list-limit", "BRIVANE_SUGGESTION_LIST_LIMIT", "N",
       "feature suggestions in one list answer, most votes first (default 1000)",
       number<unsigned>(&Settings::suggestionListLimit, "suggestion-list-limit", 1, 1000000)},
      {"suggestions-listed-per-author", "BRIVANE_SUGGESTIONS_LISTED_PER_AUTHOR", "N",
       "of those, at most this many by one author (default 50)",
       number<unsigned>(&Settings::suggestionsListedPerAuthor, "suggestions-listed-per-author", 1, 1000000)},
      {"log-level", "BRIVANE_LOG_LEVEL", "LEVEL", "debug, info (default), warn or error",
       [](Settings& s, const std::string& v) {
         if (!log::parseLevel(v, s.logLevel))
           return std::string("--log-level takes debug, info, warn or error");
         return std::string();
       }},
  };
  return all;
}

} // namespace

std::string helpText()
{
  std::string out =
      "Usage: brivane-server --listen HOST:PORT --data-dir DIR [--database URL] [--tls-cert FILE --tls-key FILE] "
      "[options]\n\n"
      "The Brivane service: the HTTPS JSON API under /api that the desktop client talks to.\n"
      "Each option can also be given by the environment variable shown; the command line wins.\n\n";
  for (const Option& o : options()) {
    std::string head = "  --" + o.name + (o.arg.empty() ? "" : " " + o.arg);
    if (head.size() < 30)
      head.resize(30, ' ');
    else
      head += "\n" + std::string(30, ' ');
    out += head + o.help + "\n" + std::string(30, ' ') + "[" + o.env + "]\n";
  }
  out += "  --print-fingerprint         make sure the certificates exist, print the SHA-256 fingerprint of the\n"
         "                              certificate authority clients pin, and exit\n"
         "  --help                      this text\n  --version                   the program's version\n";
  return out;
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args)
{
  ParsedCommandLine result;
  std::map<std::string, std::vector<std::string>> given;

  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string a = args[i];
    if (a == "--help" || a == "-h") {
      result.showHelp = true;
      return result;
    }
    if (a == "--version") {
      result.showVersion = true;
      return result;
    }
    if (a == "--print-fingerprint") {
      result.printFingerprint = true;
      continue;
    }
    if (a.rfind("--", 0) != 0) {
      result.error = "unexpected argument: " + a;
      return result;
    }
    a = a.substr(2);
    std::string value;
    bool hasValue = false;
    if (const auto eq = a.find('='); eq != std::string::npos) {
      value = a.substr(eq + 1);
      a = a.substr(0, eq);
      hasValue = true;
    }
    const Option* opt = nullptr;
    for (const Option& o : options())
      if (o.name == a)
        opt = &o;
    if (!opt) {
      result.error = "unknown option --" + a + " (see --help)";
      return result;
    }
    if (!hasValue) {
      if (opt->arg.empty()) {
        value = "true";
      } else {
        if (i + 1 >= args.size()) {
          result.error = "--" + a + " needs a value";
          return result;
        }
        value = args[++i];
      }
    }
    if (opt->repeatable)
      given[a].push_back(value);
    else
      given[a] = {value}; // the last one counts
  }

  for (const Option& o : options()) {
    std::vector<std::string> values;
    if (auto it = given.find(o.name); it != given.end())
      values = it->second;
    else if (const char* env = std::getenv(o.env.c_str()); env && *env)
      values = o.repeatable ? listItems(env) : std::vector<std::string>{env};
    for (const std::string& value : values) {
      if (std::string err = o.apply(result.settings, value); !err.empty()) {
        result.error = err;
        return result;
      }
    }
  }

  Settings& s = result.settings;
  if (s.dataDir.empty())
    result.error = "--data-dir (or BRIVANE_DATA_DIR) is required";
  else if (s.tlsCert.empty() != s.tlsKey.empty())
    result.error = "--tls-cert and --tls-key go together";
  else if (!s.tlsNames.empty() && !s.tlsCert.empty())
    result.error = "--tls-name adds names to the certificate the local CA makes; with --tls-cert the service "
                   "presents your certificate, which names what it names (leave out --tls-name, or --tls-cert)";
  else if (!s.tlsNames.empty() && s.plainHttp)
    result.error = "--tls-name has no use with --plain-http: the proxy in front presents the certificate";
  else if (result.printFingerprint && s.plainHttp)
    result.error = "--print-fingerprint has nothing to print with --plain-http: the proxy in front presents the "
                   "certificate";
  else if (!s.publicUrl.empty() && s.publicUrl.rfind("https://", 0) != 0 && s.publicUrl.rfind("http://", 0) != 0)
    result.error = "--public-url must start with https:// or http://";
  while (!s.publicUrl.empty() && s.publicUrl.back() == '/')
    s.publicUrl.pop_back();
  return result;
}

} // namespace brivane
