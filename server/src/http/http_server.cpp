#include "http/http_server.hpp"

#include "app.hpp"
#include "http/client_address.hpp"
#include "security/presented_chain.hpp"
#include "log.hpp"
#include "settings.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <algorithm>
#include <atomic>
#include <tuple>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace brivane {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

constexpr auto kHandshakeTimeout = 10s;
constexpr auto kIdleTimeout = 30s;   // waiting for the next request of a kept-alive connection
constexpr auto kWriteTimeout = 30s;
constexpr std::size_t kHeaderLimit = 16 * 1024;

const auto tuple = net::as_tuple(net::use_awaitable);

// Modern suites only: ECDHE key exchange with AEAD ciphers for TLS 1.2 (no
// CBC, no SHA-1 MACs, no static RSA); TLS 1.3 suites are all of that kind.
constexpr const char* kTls12Ciphers =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:"
    "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";

// Where a connection is; shutdown cancels the ones that are not running a request.
enum class Phase { Handshake, Idle, Busy };

// What shutdown needs to know of a connection. Touched only on the
// connection's strand, except `phase`, which stop() reads.
struct ConnectionState {
  bool alive = true;
  std::atomic<Phase> phase{Phase::Handshake};
  std::function<void()> cancel; // cancels the pending operation; strand only
  std::string peer;
  std::string peerKey; // what the per-address cap counts under (an IPv6 peer by its /64)
};

// The method as the router matches it; HEAD is answered as GET would be.
Method methodOf(http::verb verb)
{
  switch (verb) {
  case http::verb::get:
  case http::verb::head: return Method::Get;
  case http::verb::post: return Method::Post;
  case http::verb::put: return Method::Put;
  case http::verb::delete_: return Method::Delete;
  default: return Method::Other;
  }
}

std::string clientAddress(const http::request_parser<http::string_body>& parser, const std::string& peer,
                          bool trustProxy)
{
  if (!trustProxy)
    return peer;
  const auto& msg = parser.get();
  std::vector<std::string_view> lines;
  for (auto [it, end] = msg.equal_range("X-Forwarded-For"); it != end; ++it)
    lines.push_back(it->value());
  return forwardedAddress(lines, peer);
}

// Every line of header `name` joined with ", " (how HTTP reads repeated
// lines of one header); nothing when there is none.
std::optional<std::string> headerLines(const http::request<http::string_body>& msg, std::string_view name)
{
  std::optional<std::string> out;
  for (auto [it, end] = msg.equal_range(name); it != end; ++it) {
    if (out)
      out->append(", ");
    else
      out.emplace();
    out->append(it->value());
  }
  return out;
}

} // namespace

struct HttpServer::Impl {
  App& app;
  const Settings& settings;
  net::io_context ioc;
  net::thread_pool workers;
  // Password hashing (argon2, tens of MiB and many milliseconds each) runs
  // here, never on `workers`, so a burst of sign-ups cannot hold up the rest.
  net::thread_pool hashers;
  std::atomic<unsigned> inFlight{0};
  std::optional<ssl::context> tls;
  tcp::acceptor acceptor{ioc};
  net::signal_set signals{ioc};
  std::atomic<bool> stopping{false};
  std::mutex connectionsMutex;
  std::unordered_set<std::shared_ptr<ConnectionState>> connections;
  std::unordered_map<ConnectionState*, net::any_io_executor> executors;
  std::unordered_map<std::string, unsigned> perAddress; // open connections per peer address (limitKey)
  std::chrono::steady_clock::time_point lastCapWarning{};

  static unsigned hashThreadCount(const Settings& s)
  {
    if (s.hashThreads > 0)
      return s.hashThreads;
    return std::max(1u, std::thread::hardware_concurrency());
  }

  Impl(App& a, const Settings& s)
      : app(a), settings(s), ioc(static_cast<int>(s.ioThreads)), workers(s.workerThreads), hashers(hashThreadCount(s))
  {
  }

  // A refusal before the request reached the application, in the language
  // its headers ask for (as far as they were read).
  static Response jsonError(unsigned status, Msg message, const http::request<http::string_body>& req)
  {
    const Language language = languageOfAcceptLanguage(req[http::field::accept_language]);
    return jsonResponse(status, boost::json::object{{"message", say(message, language)}});
  }

  template <class Stream>
  net::awaitable<bool> write(Stream& stream, const http::request_header<>& req, Response r, bool keepAlive)
  {
    if (r.sharedBody) {
      // Sent straight from the shared text, which `r` keeps alive meanwhile.
      http::response<http::span_body<const char>> res{static_cast<http::status>(r.status), req.version()};
      const std::string& text = *r.sharedBody;
      if (req.method() == http::verb::head)
        res.content_length(text.size());
      else {
        res.body() = {text.data(), text.size()};
        res.prepare_payload();
      }
      co_return co_await send(stream, res, r, keepAlive);
    }
    http::response<http::string_body> res{static_cast<http::status>(r.status), req.version()};
    if (req.method() == http::verb::head) {
      // The headers a GET would get, the length included, and no body.
      res.content_length(r.body.size());
    } else {
      res.body() = std::move(r.body);
      res.prepare_payload();
    }
    co_return co_await send(stream, res, r, keepAlive);
  }

  template <class Stream, class Message>
  net::awaitable<bool> send(Stream& stream, Message& res, const Response& r, bool keepAlive)
  {
    res.set(http::field::server, "brivane-server");
    res.set(http::field::content_type, r.contentType);
    res.set(http::field::cache_control, "no-store");
    res.set("X-Content-Type-Options", "nosniff");
    for (auto& [name, value] : r.headers)
      res.set(name, value);
    res.keep_alive(keepAlive && !stopping);
    beast::get_lowest_layer(stream).expires_after(kWriteTimeout);
    auto [ec, n] = co_await http::async_write(stream, res, tuple);
    co_return !ec && res.keep_alive();
  }

  template <class Stream>
  net::awaitable<void> serve(Stream& stream, ConnectionState& conn, const std::string& peer)
  {
    beast::flat_buffer buffer;
    for (;;) {
      http::request_parser<http::string_body> parser;
      parser.header_limit(kHeaderLimit);
      parser.body_limit(settings.maxBodyBytes);
      conn.phase = Phase::Idle;
      if (stopping)
        co_return;
      beast::get_lowest_layer(stream).expires_after(kIdleTimeout);
      auto [ec, n] = co_await http::async_read_header(stream, buffer, parser, tuple);
      conn.phase = Phase::Busy;
      if (!ec && parser.get()[http::field::expect] == "100-continue") {
        http::response<http::empty_body> cont{http::status::continue_, parser.get().version()};
        auto [wec, wn] = co_await http::async_write(stream, cont, tuple);
        ec = wec;
      }
      if (!ec && !parser.is_done()) {
        auto [bec, bn] = co_await http::async_read(stream, buffer, parser, tuple);
        ec = bec;
      }
      if (ec == http::error::body_limit) {
        co_await write(stream, parser.get(), jsonError(413, Msg::BodyTooLarge, parser.get()), false);
        co_return;
      }
      if (ec && ec.category() == http::make_error_code(http::error::bad_target).category() && ec != http::error::end_of_stream &&
          ec != http::error::partial_message) {
        co_await write(stream, parser.get(), jsonError(400, Msg::NotHttp, parser.get()), false);
        co_return;
      }
      if (ec)
        co_return; // closed, timed out or cancelled by shutdown

      const auto& msg = parser.get();
      Request req;
      // HEAD is answered as GET would be, without the body (see write()).
      req.method = msg.method() == http::verb::head ? std::string("GET") : std::string(msg.method_string());
      req.verb = methodOf(msg.method());
      req.head = msg.method() == http::verb::head;
      std::string_view target = msg.target();
      const std::size_t queryAt = target.find('?');
      req.path = std::string(target.substr(0, queryAt));
      if (queryAt != std::string_view::npos)
        req.query = std::string(target.substr(queryAt + 1));
      req.idempotencyKey = headerLines(msg, "Idempotency-Key");
      req.ifMatch = headerLines(msg, "If-Match");
      req.authorization = std::string(msg[http::field::authorization]);
      req.host = std::string(msg[http::field::host]);
      req.acceptLanguage = std::string(msg[http::field::accept_language]);
      req.remoteAddress = clientAddress(parser, peer, settings.trustProxy);
      req.body = std::move(parser.get().body());

      // Blocking work (database, argon2) runs on the worker pools, never on
      // the network threads.
      ++inFlight;
      Response res;
      if (app.answersAtOnce(req)) {
        res = app.handle(req);
      } else {
        auto& pool = app.hashesPassword(req) ? hashers : workers;
        res = co_await net::co_spawn(
            pool, [this, &req]() -> net::awaitable<Response> { co_return app.handle(req); }, net::use_awaitable);
      }
      --inFlight;
      if (!co_await write(stream, msg, std::move(res), msg.keep_alive()))
        co_return;
    }
  }

  // Registers a new connection; false when a connection cap is reached.
  bool admit(const std::shared_ptr<ConnectionState>& conn, const net::any_io_executor& executor)
  {
    std::lock_guard lock(connectionsMutex);
    // Behind a proxy every connection comes from the proxy: the per-address
    // cap belongs in the proxy then.
    const bool perAddressCap = !settings.trustProxy;
    const char* full = nullptr;
    if (connections.size() >= settings.maxConnections)
      full = "the server";
    else if (perAddressCap && perAddress[conn->peerKey] >= settings.maxConnectionsPerAddress)
      full = "one address";
    if (full) {
      if (perAddress[conn->peerKey] == 0)
        perAddress.erase(conn->peerKey);
      // One line a minute at most: a flood must not flood the log too.
      const auto now = std::chrono::steady_clock::now();
      if (now - lastCapWarning > 60s) {
        lastCapWarning = now;
        log::warn("http", "connection limit of ", full, " reached; refusing connections from ", conn->peer);
      }
      return false;
    }
    connections.insert(conn);
    executors[conn.get()] = executor;
    ++perAddress[conn->peerKey];
    return true;
  }

  void release(const std::shared_ptr<ConnectionState>& conn)
  {
    std::lock_guard lock(connectionsMutex);
    executors.erase(conn.get());
    connections.erase(conn);
    if (auto it = perAddress.find(conn->peerKey); it != perAddress.end() && --it->second == 0)
      perAddress.erase(it);
  }

  net::awaitable<void> session(tcp::socket socket)
  {
    auto conn = std::make_shared<ConnectionState>();
    const auto executor = socket.get_executor();
    boost::system::error_code ignored;
    const auto endpoint = socket.remote_endpoint(ignored);
    conn->peer = endpoint.address().to_string();
    conn->peerKey = limitKey(conn->peer);
    if (!admit(conn, executor)) {
      socket.close(ignored);
      co_return;
    }
    const std::string& peer = conn->peer;
    beast::tcp_stream stream(std::move(socket));

    if (tls) {
      beast::ssl_stream<beast::tcp_stream> secure(std::move(stream), *tls);
      conn->cancel = [&secure] { beast::get_lowest_layer(secure).cancel(); };
      beast::get_lowest_layer(secure).expires_after(kHandshakeTimeout);
      // Decided in a statement of its own: g++ 12 mishandles a conditional
      // whose branch suspends (scripts/checks/coroutine_conditionals.py).
      boost::system::error_code ec = net::error::operation_aborted;
      if (!stopping)
        std::tie(ec) = co_await secure.async_handshake(ssl::stream_base::server, tuple);
      if (!ec) {
        co_await serve(secure, *conn, peer);
        // A peer that never answers our close_notify must not hold up a shutdown.
        beast::get_lowest_layer(secure).expires_after(stopping ? 1s : 5s);
        auto [sec] = co_await secure.async_shutdown(tuple);
        (void)sec;
      } else {
        log::debug("http", "TLS handshake with ", peer, " failed: ", ec.message());
      }
      conn->alive = false;
    } else {
      conn->cancel = [&stream] { stream.cancel(); };
      co_await serve(stream, *conn, peer);
      stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
      conn->alive = false;
    }
    release(conn);
  }

  net::awaitable<void> listen()
  {
    auto backoff = 10ms;
    for (;;) {
      tcp::socket socket(net::make_strand(ioc));
      auto [ec] = co_await acceptor.async_accept(socket, tuple);
      if (stopping)
        co_return;
      if (ec) {
        if (ec == net::error::operation_aborted)
          co_return;
        // Out of file descriptors and the like: the failure repeats at once
        // until something is freed, so wait longer each time (up to a second)
        // instead of spinning, and say so once per streak.
        if (backoff == 10ms)
          log::warn("http", "accept failed: ", ec.message(), "; backing off");
        else
          log::debug("http", "accept failed again: ", ec.message(), "; next try in ", backoff.count(), " ms");
        net::steady_timer pause(ioc, backoff);
        co_await pause.async_wait(tuple);
        backoff = std::min<std::chrono::milliseconds>(backoff * 2, 1000ms);
        continue;
      }
      if (backoff != 10ms)
        log::info("http", "accepting connections again");
      backoff = 10ms;
      // Answers are written whole; without this a large answer's last
      // segment waits for the client's delayed acknowledgement (~40 ms).
      boost::system::error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      auto ex = socket.get_executor();
      net::co_spawn(ex, session(std::move(socket)), net::detached);
    }
  }

  void doStop()
  {
    if (stopping.exchange(true))
      return;
    log::info("http", "shutting down: finishing the requests in flight");
    boost::system::error_code ignored;
    acceptor.close(ignored);
    signals.cancel(ignored);
    std::lock_guard lock(connectionsMutex);
    for (const auto& conn : connections) {
      // Handshakes and idle connections end now; a request being run is
      // finished and answered first.
      net::post(executors[conn.get()], [conn] {
        if (conn->alive && conn->phase != Phase::Busy && conn->cancel)
          conn->cancel();
      });
    }
  }
};

HttpServer::HttpServer(App& app, const Settings& settings) : m_impl(std::make_unique<Impl>(app, settings))
{
  if (settings.plainHttp)
    return;
  const TlsFiles files = presentedChain(settings);
  if (!files.caCertificate.empty())
    log::info("tls", "clients must trust ", files.caCertificate);
  const ChainAuthority authority = chainAuthority(files.certificateChain);
  // The same line --print-fingerprint prints, to compare with what a client shows.
  log::info("tls", "presenting a chain up to \"", authority.subject, "\", ", fingerprintLine(authority));
  auto& ctx = m_impl->tls.emplace(ssl::context::tls_server);
  ctx.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                  ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use |
                  ssl::context::no_compression);
  if (SSL_CTX_set_cipher_list(ctx.native_handle(), kTls12Ciphers) != 1)
    throw std::runtime_error("the TLS library knows none of the configured cipher suites");
  SSL_CTX_set_options(ctx.native_handle(), SSL_OP_CIPHER_SERVER_PREFERENCE);
  ctx.use_certificate_chain_file(files.certificateChain);
  ctx.use_private_key_file(files.privateKey, ssl::context::pem);
}

HttpServer::~HttpServer() = default;

void HttpServer::bind()
{
  auto& impl = *m_impl;
  const auto address = net::ip::make_address(impl.settings.listenHost);
  const tcp::endpoint endpoint(address, impl.settings.listenPort);
  impl.acceptor.open(endpoint.protocol());
  impl.acceptor.set_option(net::socket_base::reuse_address(true));
  impl.acceptor.bind(endpoint);
  impl.acceptor.listen(net::socket_base::max_listen_connections);
  const auto bound = impl.acceptor.local_endpoint();
  if (bound.address().is_unspecified()) {
    // 0.0.0.0 names no host a client could reach; only --public-url can say which.
    log::warn("http", "listening on all interfaces: set --public-url so that export addresses name this host");
    impl.app.setListenAddress(std::string(impl.tls ? "https://" : "http://") + "localhost:" +
                              std::to_string(bound.port()));
  } else {
    impl.app.setListenAddress(this->address());
  }
}

unsigned HttpServer::requestsInFlight() const { return m_impl->inFlight; }

unsigned short HttpServer::port() const { return m_impl->acceptor.local_endpoint().port(); }

std::string HttpServer::address() const
{
  const auto ep = m_impl->acceptor.local_endpoint();
  const std::string host = ep.address().is_v6() ? "[" + ep.address().to_string() + "]" : ep.address().to_string();
  return std::string(m_impl->tls ? "https://" : "http://") + host + ":" + std::to_string(ep.port());
}

void HttpServer::run(bool handleSignals)
{
  auto& impl = *m_impl;
  if (handleSignals) {
    impl.signals.add(SIGTERM);
    impl.signals.add(SIGINT);
    impl.signals.async_wait([this](const boost::system::error_code& ec, int) {
      if (!ec)
        m_impl->doStop();
    });
  }
  net::co_spawn(impl.ioc, impl.listen(), net::detached);
  std::vector<std::thread> threads;
  for (unsigned i = 1; i < impl.settings.ioThreads; ++i)
    threads.emplace_back([&impl] { impl.ioc.run(); });
  impl.ioc.run();
  for (auto& t : threads)
    t.join();
  impl.workers.join();
  impl.hashers.join();
  log::info("http", "stopped");
}

void HttpServer::stop()
{
  net::post(m_impl->ioc, [this] { m_impl->doStop(); });
}

} // namespace brivane
