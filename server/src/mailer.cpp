/*
 * Sends a mail either into an outbox directory or to an SMTP server, as makeMailer decides from
 * the settings. The SMTP path does everything inside one send(): it connects, optionally switches
 * to TLS, then passes each command and its expected reply code through a single local function.
 * All network calls block the calling thread, and the socket, buffer and TLS state are locals that
 * end with the call. An unexpected reply or a network error leaves send() as an exception.
 */
#include "mailer.hpp"

#include "crypto.hpp"
#include "log.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include <sodium.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>

namespace brivane {
namespace {

namespace fs = std::filesystem;
namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
using tcp = net::ip::tcp;

std::string rfc2822Date()
{
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S +0000", &tm);
  return buf;
}

// The buffer includes room for the zero byte that sodium writes at the end: 3 bytes of text need 4
// characters plus 1. The resize then drops that byte.
std::string base64(const std::string& text)
{
  std::string out(sodium_base64_ENCODED_LEN(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(std::char_traits<char>::length(out.c_str()));
  return out;
}

// Header values must not smuggle in line breaks (header injection).
std::string headerValue(const std::string& v)
{
  std::string out;
  for (char c : v)
    out += (c == '\r' || c == '\n') ? ' ' : c;
  return out;
}

std::string addressOnly(const std::string& from)
{
  const auto lt = from.find('<'), gt = from.find('>');
  if (lt != std::string::npos && gt != std::string::npos && gt > lt)
    return from.substr(lt + 1, gt - lt - 1);
  return from;
}

class OutboxMailer final : public Mailer {
public:
  OutboxMailer(fs::path dir, std::string from) : m_dir(std::move(dir)), m_from(std::move(from))
  {
    fs::create_directories(m_dir);
    // Applies to a directory that already existed as well: its mode is replaced by access for the
    // owner only.
    fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::replace);
  }

  void send(const Mail& mail) override
  {
    // The random token separates mails that are written within the same second.
    const std::string name = std::to_string(std::time(nullptr)) + "-" + crypto::randomToken(9) + ".eml";
    const fs::path tmp = m_dir / ("." + name + ".tmp"), target = m_dir / name;
    {
      // The enclosing block ends the stream's life, and so closes the file, before the rename. The
      // leading dot and the ".tmp" ending keep the unfinished file apart from the "*.eml" ones.
      std::ofstream out(tmp, std::ios::binary);
      ::chmod(tmp.c_str(), 0600);
      out << formatMessage(mail, m_from);
      if (!out)
        throw std::runtime_error("cannot write " + tmp.string());
    }
    fs::rename(tmp, target); // a reader never sees half a message
    log::info("mail", "mail written to ", target.string());
  }

private:
  fs::path m_dir;
  std::string m_from;
};

class SmtpMailer final : public Mailer {
public:
  explicit SmtpMailer(SmtpSettings s) : m_s(std::move(s)) {}

  void send(const Mail& mail) override
  {
    net::io_context ioc;
    ssl::context ctx(ssl::context::tls_client);
    // The context is configured before the stream is created from it, since the stream takes over
    // the verify mode at that moment.
    ctx.set_default_verify_paths();
    ctx.set_verify_mode(ssl::verify_peer);
    ssl::stream<tcp::socket> stream(ioc, ctx);
    tcp::resolver resolver(ioc);
    net::connect(stream.next_layer(), resolver.resolve(m_s.host, std::to_string(m_s.port)));
    // Names the host in the TLS handshake (SNI) and checks the certificate against that same name.
    // Both have to be set before either of the handshake calls below.
    SSL_set_tlsext_host_name(stream.native_handle(), m_s.host.c_str());
    stream.set_verify_callback(ssl::host_name_verification(m_s.host));
    bool tls = false;
    net::streambuf buf;

    // Sends a command and reads its reply. `tls` is captured by reference, so the same function
    // uses the bare socket at first and the TLS stream as soon as the flag is set after a
    // handshake.
    auto io = [&](const std::string& command, int expect) {
      if (!command.empty()) {
        if (tls)
          net::write(stream, net::buffer(command));
        else
          net::write(stream.next_layer(), net::buffer(command));
      }
      // Multi-line replies: "250-..." lines until "250 ...".
      for (;;) {
        // read_until returns the length up to and including the first CRLF, but the buffer may
        // hold more. Consuming just `n` bytes keeps the following reply lines for the next pass.
        std::size_t n = tls ? net::read_until(stream, buf, "\r\n") : net::read_until(stream.next_layer(), buf, "\r\n");
        std::string line(net::buffers_begin(buf.data()), net::buffers_begin(buf.data()) + n);
        buf.consume(n);
        // Ensures that line[3], the character after the three-digit code, exists.
        if (line.size() < 4)
          throw std::runtime_error("SMTP: short reply");
        if (line[3] == '-')
          continue;
        // "250 OK" yields 250. Continuation lines were skipped above, so the code of the last line
        // is the one compared.
        if (std::stoi(line.substr(0, 3)) != expect)
          throw std::runtime_error("SMTP: unexpected reply " + line.substr(0, line.size() - 2));
        return;
      }
    };

    if (m_s.security == SmtpSecurity::Tls) {
      stream.handshake(ssl::stream_base::client);
      tls = true;
    }
    // Nothing is sent here: the server opens the conversation with its greeting.
    io("", 220);
    io("EHLO brivane-server\r\n", 250);
    if (m_s.security == SmtpSecurity::StartTls) {
      io("STARTTLS\r\n", 220);
      stream.handshake(ssl::stream_base::client);
      tls = true;
      // The upgrade to TLS resets the session, so EHLO has to be sent again before the login.
      io("EHLO brivane-server\r\n", 250);
    }
    // The login is skipped without a user. Otherwise user and password are each preceded by a zero
    // byte, as AUTH PLAIN asks, and encoded as one base64 text.
    if (!m_s.user.empty())
      io("AUTH PLAIN " + base64(std::string(1, '\0') + m_s.user + std::string(1, '\0') + m_s.password) + "\r\n", 235);
    io("MAIL FROM:<" + headerValue(addressOnly(m_s.from)) + ">\r\n", 250);
    io("RCPT TO:<" + headerValue(mail.to) + ">\r\n", 250);
    io("DATA\r\n", 354);
    std::string data = formatMessage(mail, m_s.from), stuffed;
    // Dot-stuffing: a line starting with "." gets a second one.
    std::size_t pos = 0;
    // Each pass copies one line with its CRLF, or the rest of the data when no CRLF follows. The
    // line ".x" is sent as "..x"; the receiver removes the first dot.
    while (pos < data.size()) {
      std::size_t end = data.find("\r\n", pos);
      end = end == std::string::npos ? data.size() : end + 2;
      if (data[pos] == '.')
        stuffed += '.';
      stuffed.append(data, pos, end - pos);
      pos = end;
    }
    // A line with a single dot ends the data; the server answers 250 once it has accepted the
    // mail.
    io(stuffed + "\r\n.\r\n", 250);
    io("QUIT\r\n", 221);
    log::info("mail", "mail handed to ", m_s.host);
  }

private:
  SmtpSettings m_s;
};

} // namespace

std::string formatMessage(const Mail& mail, const std::string& from)
{
  std::string body;
  for (std::size_t i = 0; i < mail.body.size(); ++i) {
    // Only a "\n" without a "\r" before it is expanded, so existing CRLF pairs are not doubled.
    if (mail.body[i] == '\n' && (i == 0 || mail.body[i - 1] != '\r'))
      body += "\r\n";
    else
      body += mail.body[i];
  }
  std::string domain = addressOnly(from);
  // With no "@" in the sender this takes an empty tail, and the Message-ID falls back to
  // "localhost".
  domain = domain.substr(domain.find('@') == std::string::npos ? domain.size() : domain.find('@') + 1);
  if (domain.empty())
    domain = "localhost";
  return "From: " + headerValue(from) + "\r\nTo: " + headerValue(mail.to) + "\r\nSubject: =?UTF-8?B?" +
         base64(mail.subject) + "?=\r\nDate: " + rfc2822Date() + "\r\nMessage-ID: <" + crypto::randomToken(12) + "@" +
         domain + ">\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
         "Content-Transfer-Encoding: 8bit\r\n\r\n" + body + "\r\n";
}

// An empty SMTP host selects the outbox below the data directory.
std::unique_ptr<Mailer> makeMailer(const Settings& settings)
{
  if (!settings.smtp.host.empty())
    return std::make_unique<SmtpMailer>(settings.smtp);
  return std::make_unique<OutboxMailer>(fs::path(settings.dataDir) / "outbox", settings.smtp.from);
}

} // namespace brivane
