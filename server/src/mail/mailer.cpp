/*
 * Delivers one mail per send(), either as a file in a directory or through an SMTP server, with
 * makeMailer choosing between the two from the settings. Both ways build their text with
 * formatMessage. An SMTP delivery opens a new SmtpConversation, which runs asynchronous network
 * operations one after the other and waits for each in short slices, so that the time-out and the
 * cancel flag are noticed in between. The order connect, handshake, greeting, EHLO, login,
 * envelope, data is fixed by the protocol. Failures leave send() as exceptions.
 */
#include "mail/mailer.hpp"

#include "security/crypto.hpp"
#include "log.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <boost/asio/buffers_iterator.hpp>

#include <sodium.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <optional>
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

// sodium_base64_ENCODED_LEN counts the closing zero byte too: 5 bytes of text give 8 characters
// plus the zero, so the buffer has 9. The final resize cuts the string back to the 8 characters.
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
    // `replace` also resets the mode of a directory that existed before, so only the owner can
    // list or open the outbox.
    fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::replace);
  }

  void send(const Mail& mail) override
  {
    // Two mails written in the same second share the time part of the name; the random token keeps
    // them apart.
    const std::string name = std::to_string(std::time(nullptr)) + "-" + crypto::randomToken(9) + ".eml";
    const fs::path tmp = m_dir / ("." + name + ".tmp"), target = m_dir / name;
    {
      // The stream lives in its own block so that the file is closed before it is renamed.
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

// One SMTP conversation. Every step (resolving, connecting, the TLS
// handshake, each reply) has the configured time-out, so a server that
// accepts and then says nothing costs the sender thread at most that long,
// and cancel() ends it at once.
class SmtpConversation {
public:
  SmtpConversation(const SmtpSettings& s, const std::atomic<bool>& cancelled)
      : m_s(s), m_cancelled(cancelled), m_ctx(ssl::context::tls_client), m_resolver(m_ioc)
  {
    m_ctx.set_default_verify_paths();
    m_ctx.set_verify_mode(ssl::verify_peer);
    // The stream takes over the verify mode from the context when it is created, so the context is
    // set up first. That is why m_stream is an optional and not built in the initializer list.
    m_stream.emplace(m_ioc, m_ctx);
  }

  void connect()
  {
    tcp::resolver::results_type endpoints;
    step("resolving " + m_s.host, [&](Done done) {
      // `endpoints` is captured by reference. That holds because step() does not return or throw
      // before this handler has run.
      m_resolver.async_resolve(m_s.host, std::to_string(m_s.port),
                               [&endpoints, done](boost::system::error_code ec, tcp::resolver::results_type r) {
                                 endpoints = std::move(r);
                                 done(ec);
                               });
    });
    step("connecting to " + m_s.host, [&](Done done) {
      net::async_connect(m_stream->next_layer(), endpoints,
                         [done](boost::system::error_code ec, const tcp::endpoint&) { done(ec); });
    });
    // The host name goes into the TLS handshake (SNI), so that a server with several names can
    // pick the right certificate, and the callback checks the certificate against the same name.
    // Both must be in place before handshake().
    SSL_set_tlsext_host_name(m_stream->native_handle(), m_s.host.c_str());
    m_stream->set_verify_callback(ssl::host_name_verification(m_s.host));
  }

  void handshake()
  {
    step("TLS handshake", [&](Done done) { m_stream->async_handshake(ssl::stream_base::client, done); });
    // From here on exchange() reads and writes through the TLS layer instead of the bare socket.
    m_tls = true;
  }

  // Sends `command` (unless empty) and reads the reply, which must carry `expect`.
  void exchange(const std::string& command, int expect)
  {
    // The server speaks first after connecting, so its greeting is read with an empty command.
    if (!command.empty()) {
      step("sending", [&](Done done) {
        auto handler = [done](boost::system::error_code ec, std::size_t) { done(ec); };
        if (m_tls)
          net::async_write(*m_stream, net::buffer(command), handler);
        else
          net::async_write(m_stream->next_layer(), net::buffer(command), handler);
      });
    }
    // Multi-line replies: "250-..." lines until "250 ...".
    for (;;) {
      step("waiting for the reply", [&](Done done) {
        auto handler = [done](boost::system::error_code ec, std::size_t) { done(ec); };
        if (m_tls)
          net::async_read_until(*m_stream, m_buf, "\r\n", handler);
        else
          net::async_read_until(m_stream->next_layer(), m_buf, "\r\n", handler);
      });
      // async_read_until may have read past the first line end. Only the first line is consumed;
      // the rest stays in m_buf, and the next pass finds it there before it reads from the
      // network.
      const std::string data(net::buffers_begin(m_buf.data()), net::buffers_end(m_buf.data()));
      const std::size_t n = data.find("\r\n") + 2;
      const std::string line = data.substr(0, n);
      m_buf.consume(n);
      // The shortest reply accepted is three digits, a separator and CRLF, six characters. The
      // check also makes line[3] a valid index.
      if (line.size() < 6)
        throw std::runtime_error("SMTP: short reply");
      if (line[3] == '-')
        continue;
      // Only the last line of a reply is compared: for "250-SIZE" and then "250 HELP" the second
      // one decides. The error quotes at most 200 characters of the reply, without its CRLF.
      if (line.compare(0, 3, std::to_string(expect)) != 0)
        throw std::runtime_error("SMTP: unexpected reply " + line.substr(0, std::min<std::size_t>(line.size() - 2, 200)));
      return;
    }
  }

private:
  using Done = std::function<void(boost::system::error_code)>;

  // Turns one asynchronous operation into a blocking call: `start` launches it with a completion
  // handler, and the loop runs the io_context until that handler has set `finished`. The handler
  // refers to locals of this frame, so no path may leave the function while it is still pending;
  // on time-out or cancel, abort() sees to that before the throw.
  template <class Start>
  void step(const std::string& what, Start&& start)
  {
    bool finished = false;
    boost::system::error_code result;
    start(Done([&](boost::system::error_code ec) {
      result = ec;
      finished = true;
    }));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_s.timeoutSeconds);
    while (!finished) {
      // The loop comes by here about every 100 ms, which bounds how late a cancel or a passed
      // deadline is noticed while an operation waits.
      if (m_cancelled || std::chrono::steady_clock::now() >= deadline) {
        abort();
        throw std::runtime_error(m_cancelled ? "SMTP: cancelled while " + what
                                             : "SMTP: no answer within " + std::to_string(m_s.timeoutSeconds) +
                                                   " s while " + what);
      }
      // An io_context that ran out of work or was stopped returns from run_for at once; restart()
      // makes it usable again for the next slice.
      m_ioc.restart();
      m_ioc.run_for(std::chrono::milliseconds(100));
    }
    if (result)
      throw std::runtime_error("SMTP: " + what + " failed: " + result.message());
  }

  // Cancels whatever is pending and lets its handler run before the
  // stack frame it refers to goes away.
  void abort()
  {
    boost::system::error_code ignored;
    m_resolver.cancel();
    // Closing the socket makes a pending connect, read or write complete with an error. The run()
    // below then returns once no handler is left.
    m_stream->next_layer().close(ignored);
    m_ioc.restart();
    m_ioc.run();
  }

  // The settings and the flag belong to the SmtpMailer, which outlives the conversation because
  // that is a local of its send().
  const SmtpSettings& m_s;
  const std::atomic<bool>& m_cancelled;
  net::io_context m_ioc;
  ssl::context m_ctx;
  tcp::resolver m_resolver;
  // Declared after m_ioc and m_ctx, so it is destroyed before the two objects it was built on.
  std::optional<ssl::stream<tcp::socket>> m_stream;
  net::streambuf m_buf;
  bool m_tls = false;
};

class SmtpMailer final : public Mailer {
public:
  explicit SmtpMailer(SmtpSettings s) : m_s(std::move(s)) {}

  void send(const Mail& mail) override
  {
    // Spares the connection attempt when cancel() came before this mail.
    if (m_cancelled)
      throw std::runtime_error("SMTP: the server is stopping");
    SmtpConversation c(m_s, m_cancelled);
    c.connect();
    // With Tls the encryption starts before the greeting; with StartTls the greeting and the first
    // EHLO go in plain text and the connection is upgraded afterwards.
    if (m_s.security == SmtpSecurity::Tls)
      c.handshake();
    c.exchange("", 220);
    c.exchange("EHLO brivane-server\r\n", 250);
    if (m_s.security == SmtpSecurity::StartTls) {
      c.exchange("STARTTLS\r\n", 220);
      c.handshake();
      // What the server announced before the TLS handshake no longer counts, so the client
      // introduces itself again.
      c.exchange("EHLO brivane-server\r\n", 250);
    }
    // AUTH PLAIN is the base64 form of zero byte, user, zero byte, password. The zero bytes are
    // built with std::string(1, '\0') because a string literal would end at them. Without a user
    // the login is left out.
    if (!m_s.user.empty())
      c.exchange("AUTH PLAIN " + base64(std::string(1, '\0') + m_s.user + std::string(1, '\0') + m_s.password) + "\r\n",
                 235);
    c.exchange("MAIL FROM:<" + headerValue(addressOnly(m_s.from)) + ">\r\n", 250);
    c.exchange("RCPT TO:<" + headerValue(mail.to) + ">\r\n", 250);
    c.exchange("DATA\r\n", 354);
    std::string data = formatMessage(mail, m_s.from), stuffed;
    // Dot-stuffing: a line starting with "." gets a second one.
    std::size_t pos = 0;
    // Goes through the message line by line, each slice including its CRLF. A body line of just
    // "." leaves as "..", so the server does not take it for the end of the data and strips the
    // extra dot again.
    while (pos < data.size()) {
      std::size_t end = data.find("\r\n", pos);
      end = end == std::string::npos ? data.size() : end + 2;
      if (data[pos] == '.')
        stuffed += '.';
      stuffed.append(data, pos, end - pos);
      pos = end;
    }
    c.exchange(stuffed + "\r\n.\r\n", 250);
    c.exchange("QUIT\r\n", 221);
    log::info("mail", "mail handed to ", m_s.host);
  }

private:
  SmtpSettings m_s;
};

} // namespace

// Brings the body to CRLF line ends: "a\nb" becomes "a\r\nb", while "a\r\nb" stays as it is
// because the "\n" already follows a "\r".
std::string formatMessage(const Mail& mail, const std::string& from)
{
  std::string body;
  for (std::size_t i = 0; i < mail.body.size(); ++i) {
    if (mail.body[i] == '\n' && (i == 0 || mail.body[i - 1] != '\r'))
      body += "\r\n";
    else
      body += mail.body[i];
  }
  std::string domain = addressOnly(from);
  domain = domain.substr(domain.find('@') == std::string::npos ? domain.size() : domain.find('@') + 1);
  if (domain.empty())
    domain = "localhost";
  // The subject travels as base64 in an encoded word, so it may hold any UTF-8 text, and a line
  // break in it is encoded like any other byte. The two addresses go through headerValue instead.
  return "From: " + headerValue(from) + "\r\nTo: " + headerValue(mail.to) + "\r\nSubject: =?UTF-8?B?" +
         base64(mail.subject) + "?=\r\nDate: " + rfc2822Date() + "\r\nMessage-ID: <" + crypto::randomToken(12) + "@" +
         domain + ">\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
         "Content-Transfer-Encoding: 8bit\r\n\r\n" + body + "\r\n";
}

// A non-empty SMTP host alone decides; the other SMTP settings are not checked here.
std::unique_ptr<Mailer> makeMailer(const Settings& settings)
{
  if (!settings.smtp.host.empty())
    return std::make_unique<SmtpMailer>(settings.smtp);
  return std::make_unique<OutboxMailer>(fs::path(settings.dataDir) / "outbox", settings.smtp.from);
}

} // namespace brivane
