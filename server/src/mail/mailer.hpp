#pragma once

#include "settings.hpp"

#include <atomic>
#include <memory>
#include <string>

namespace brivane {

struct Mail {
  std::string to;
  std::string subject;
  std::string body; // plain text, UTF-8
};

class Mailer {
public:
  virtual ~Mailer() = default;
  // Throws std::runtime_error when the mail could not be handed over. The
  // SMTP mailer gives up on a server that does not connect or reply within
  // its time-out. Called from one thread at a time.
  virtual void send(const Mail& mail) = 0;
  // Thread-safe: a send() in progress, and every later one, fails at once.
  void cancel() { m_cancelled = true; }

protected:
  std::atomic<bool> m_cancelled{false};
};

// SMTP when settings.smtp.host is set; otherwise every mail becomes one .eml
// file in <data-dir>/outbox/ (the local default, and what tests read).
[[nodiscard]] std::unique_ptr<Mailer> makeMailer(const Settings& settings);

// The RFC 5322 text of a mail (headers, blank line, body with CRLF endings).
[[nodiscard]] std::string formatMessage(const Mail& mail, const std::string& from);

} // namespace brivane
