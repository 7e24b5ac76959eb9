#pragma once

#include "log.hpp"
#include "security/tls_names.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brivane {

enum class SmtpSecurity { None, StartTls, Tls };

struct SmtpSettings {
  std::string host; // empty: no SMTP, mail goes to <data-dir>/outbox/
  unsigned short port = 587;
  SmtpSecurity security = SmtpSecurity::StartTls;
  std::string user;
  std::string password;
  std::string from = "Brivane <no-reply@localhost>";
  unsigned timeoutSeconds = 30; // connecting, and each reply of the server
  unsigned pollSeconds = 5;     // looking for mail queued by other instances
};

// What one account may keep. The settings hold the defaults; a row of the
// account_quotas table overrides any of them for one account.
struct QuotaLimits {
  std::int64_t clients = 10000;          // records of each kind
  std::int64_t projects = 10000;
  std::int64_t transactions = 200000;
  std::int64_t logs = 500000;
  std::int64_t suggestions = 1000;
  std::int64_t suggestionsPerDay = 20;   // in any 24 hours
  std::int64_t noteChars = 10000;        // a client's, project's or work log's note
  std::int64_t textChars = 1000;         // any other text of a record
  std::int64_t exportsKept = 3;          // download addresses alive at once
  std::int64_t storageBytes = 256LL * 1024 * 1024; // the text of all the account's records
};

// Every setting of the service. Each one comes from its command-line option,
// else from its environment variable, else from the default below.
struct Settings {
  std::string listenHost = "127.0.0.1";
  unsigned short listenPort = 8443;
  std::string dataDir;
  std::string database;       // empty: sqlite file <data-dir>/brivane.sqlite3
  std::string tlsCert;        // empty: local CA under <data-dir>/tls/
  std::string tlsKey;
  std::vector<TlsName> tlsNames; // names the local CA's server certificate adds to localhost, 127.0.0.1, ::1
  bool plainHttp = false;     // only behind a TLS-terminating proxy
  bool trustProxy = false;    // take the client address from X-Forwarded-For
  std::string publicUrl;      // e.g. https://crm.example.com (export addresses)
  SmtpSettings smtp;
  std::string minimumAppVersion = "1";
  std::string currentAppVersion = "1";
  std::int64_t exportTtlSeconds = 3600;
  std::int64_t sessionTtlSeconds = 90LL * 24 * 3600;
  unsigned authRateLimit = 20;          // requests per minute per address and endpoint
  unsigned loginFailuresPerHour = 100;  // per account, kept in the database
  unsigned resetFailuresPerHour = 10;   // wrong reset codes per account, kept in the database
  unsigned resetMailsPerHour = 5;       // reset code mails per account, kept in the database
  unsigned exportRateLimit = 10;        // exports per minute per user
  unsigned maxConnections = 4096;       // open connections of this server
  unsigned maxConnectionsPerAddress = 64;
  unsigned hashThreads = 0;             // password hashing threads; 0: one per core
  std::size_t maxBodyBytes = 1024 * 1024;
  unsigned maxJsonDepth = 32;
  unsigned ioThreads = 2;
  unsigned workerThreads = 4;
  unsigned dbPoolSize = 8;
  unsigned listCacheMiB = 64;           // list answers kept in memory; 0: none
  unsigned argon2MemoryMiB = 64;
  unsigned argon2Iterations = 3;
  QuotaLimits quotas;
  unsigned suggestionListLimit = 1000;      // suggestions in one list answer
  unsigned suggestionsListedPerAuthor = 50; // of those, at most this many by one author
  unsigned exportSweepSeconds = 60;         // how often expired exports are deleted
  unsigned syncHistoryDays = 30;            // tombstones and creation keys kept for clients catching up
  unsigned historyPruneSeconds = 3600;      // how often older ones are deleted
  log::Level logLevel = log::Level::Info;
};

// The argon2id floor (OWASP's minimum); settings below it are refused.
inline constexpr unsigned kMinArgon2MemoryMiB = 19;
inline constexpr unsigned kMinArgon2Iterations = 2;

struct ParsedCommandLine {
  Settings settings;
  bool showHelp = false;
  bool showVersion = false;
  bool printFingerprint = false; // print the presented chain's fingerprint and exit
  std::string error; // non-empty: the command line or environment is invalid
};

// Reads argv and the environment (getenv). Never exits the process.
[[nodiscard]] ParsedCommandLine parseCommandLine(const std::vector<std::string>& args);
[[nodiscard]] std::string helpText();

} // namespace brivane
