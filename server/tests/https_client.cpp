// The HTTPS client of the tests, and the small helpers every test shares.
#include "test_support.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace brivane::test {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = net::ssl;
namespace json = boost::json;
using tcp = net::ip::tcp;

// Throws when the body is not valid JSON, so a test that expects a record fails on the spot;
// message() is the form that tolerates other bodies.
json::value HttpResult::json() const { return json::parse(body); }

// Works on every answer, whatever its body: {"message":"No."} gives "No.", while an empty body, an
// array or {"message":5} gives "". The checks rely on their order, since as_object() and at()
// throw on a value of another shape.
std::string HttpResult::message() const
{
  boost::system::error_code ec;
  json::value v = json::parse(body, ec);
  if (ec || !v.is_object() || !v.as_object().if_contains("message") || !v.at("message").is_string())
    return "";
  return std::string(v.at("message").as_string());
}

namespace {

// Builds one HTTP/1.1 request for exchange() and sendAndLoseTheAnswer(), so both put the same
// headers on the wire.
http::request<http::string_body> requestOf(const std::string& method, const std::string& target,
                                           const std::string& body, const std::string& token,
                                           const std::map<std::string, std::string>& extra, unsigned short port)
{
  http::request<http::string_body> req{http::string_to_verb(method), target, 11};
  req.set(http::field::host, "127.0.0.1:" + std::to_string(port));
  req.set(http::field::cookie, "");
  req.set(http::field::content_type, "application/json; charset=utf-8");
  req.set(http::field::accept, "application/json");
  req.set("X-Requested-With", "XMLHttpRequest");
  if (!token.empty())
    req.set(http::field::authorization, "Bearer " + token);
  // Runs after the defaults because set() replaces a field of the same name: an entry for Accept
  // or Authorization in `extra` overrides the one above.
  for (const auto& [k, v] : extra)
    req.set(k, v);
  req.body() = body;
  // Asks the server to close after its answer, as each connection carries a single request.
  req.keep_alive(false);
  // Derives Content-Length from the body, so it has to come after the body is set.
  req.prepare_payload();
  return req;
}

// Written once for the plain socket and the TLS stream; connecting and any handshake are the
// caller's part. An HTTP error status is an ordinary result here, while a broken connection or an
// unparsable answer throws.
template <class Stream>
HttpResult exchange(Stream& stream, const std::string& method, const std::string& target, const std::string& body,
                    const std::string& token, const std::map<std::string, std::string>& extra, unsigned short port)
{
  http::write(stream, requestOf(method, target, body, token, extra, port));
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  // Beast stops at 8 MB for a response body by default, and a larger answer would make the read
  // throw.
  parser.body_limit(256 * 1024 * 1024);
  http::read(stream, buffer, parser);
  HttpResult out;
  out.status = parser.get().result_int();
  out.body = parser.get().body();
  for (const auto& field : parser.get()) {
    std::string name(field.name_string());
    for (char& c : name)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Header names compare without case in HTTP, so tests look them up in lower case. When a name
    // occurs twice, the later value replaces the earlier one.
    out.headers[name] = std::string(field.value());
  }
  return out;
}

} // namespace

HttpResult HttpsClient::request(const std::string& method, const std::string& target, const std::string& body,
                                const std::string& token, const std::map<std::string, std::string>& extra) const
{
  net::io_context ioc;
  tcp::socket socket(ioc);
  socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), m_port));
  if (!m_tls)
    return exchange(socket, method, target, body, token, extra, m_port);
  ssl::context ctx(ssl::context::tls_client);
  ctx.load_verify_file(m_caFile);
  // Without verify_peer the handshake would accept any certificate and the loaded CA file would
  // have no effect.
  ctx.set_verify_mode(ssl::verify_peer);
  ssl::stream<tcp::socket> stream(std::move(socket), ctx);
  stream.set_verify_callback(ssl::host_name_verification("127.0.0.1"));
  stream.handshake(ssl::stream_base::client);
  HttpResult r = exchange(stream, method, target, body, token, extra, m_port);
  // The answer is complete by now, so an error while closing TLS, such as the server having
  // dropped the connection first, must not fail the test.
  boost::system::error_code ignored;
  stream.shutdown(ignored);
  return r;
}

// Reads until the server ends the connection, not until one answer is complete. The bytes sent
// must therefore lead the server to close, for example through "Connection: close", or the call
// keeps waiting.
std::string HttpsClient::raw(const std::string& bytes) const
{
  net::io_context ioc;
  tcp::socket socket(ioc);
  socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), m_port));
  ssl::context ctx(ssl::context::tls_client);
  ctx.load_verify_file(m_caFile);
  ctx.set_verify_mode(ssl::verify_peer);
  ssl::stream<tcp::socket> stream(std::move(socket), ctx);
  stream.handshake(ssl::stream_base::client);
  net::write(stream, net::buffer(bytes));
  std::string out;
  boost::system::error_code ec;
  char buf[4096];
  for (;;) {
    std::size_t n = stream.read_some(net::buffer(buf), ec);
    // Appended before `ec` is checked, so bytes that arrive together with the end of the
    // connection are kept.
    out.append(buf, n);
    if (ec)
      break;
  }
  return out;
}

bool HttpsClient::sendAndLoseTheAnswer(const std::string& method, const std::string& target, const std::string& body,
                                       const std::string& token, const std::map<std::string, std::string>& extra,
                                       const std::function<bool()>& done) const
{
  net::io_context ioc;
  tcp::socket socket(ioc);
  socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), m_port));
  ssl::context ctx(ssl::context::tls_client);
  ctx.load_verify_file(m_caFile);
  ctx.set_verify_mode(ssl::verify_peer);
  ssl::stream<tcp::socket> stream(std::move(socket), ctx);
  stream.handshake(ssl::stream_base::client);
  http::write(stream, requestOf(method, target, body, token, extra, m_port));
  // Waits up to waitFor()'s default of 20 s. The connection is closed afterwards even when `done`
  // never held.
  const bool acted = waitFor(done);
  // No read and no TLS close: the connection just ends under the answer.
  boost::system::error_code ignored;
  stream.next_layer().close(ignored);
  return acted;
}

// The returned function holds copies and does not refer to `first`. With SQLite the file still
// lies in `first`'s data directory, which its destructor deletes, so `first` has to outlive the
// second server. A data directory /tmp/a gives "sqlite:/tmp/a/brivane.sqlite3".
std::function<void(Settings&)> sameDatabase(const TestServer& first, unsigned listCacheMiB)
{
  const std::string file = (std::filesystem::path(first.dataDir()) / "brivane.sqlite3").string();
  const std::string database = first.settings().database;
  return [=](Settings& s) {
    s.database = database.empty() ? "sqlite:" + file : database;
    s.listCacheMiB = listCacheMiB;
  };
}

TestServer::TestServer(const std::function<void(Settings&)>& adjust)
{
  // Process id and counter together keep directories apart between parallel test processes and
  // between servers of one process, as in "brivane-server-test-4242-0" and "-1".
  static std::atomic<int> counter{0};
  const auto dir = std::filesystem::temp_directory_path() /
                   ("brivane-server-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // Process ids are reused, so an earlier run that crashed may have left a directory of this name.
  std::filesystem::remove_all(dir);
  m_settings.dataDir = dir.string();
  m_settings.listenHost = "127.0.0.1";
  // Port 0 lets the system choose a free port; tests learn it from port().
  m_settings.listenPort = 0;
  // The OWASP minimum keeps the sanitizer build fast; it is also the floor.
  m_settings.argon2MemoryMiB = kMinArgon2MemoryMiB;
  m_settings.argon2Iterations = kMinArgon2Iterations;
  m_settings.authRateLimit = 100000;
  m_settings.logLevel = log::Level::Warn;
  // Test servers of one run may share a PostgreSQL database: a server looking
  // for other instances' mail could deliver a mail meant for another test's
  // outbox or SMTP server. Each delivers its own mail at once when woken.
  m_settings.smtp.pollSeconds = 3600;
  // A variable that is set but empty counts as not set.
  if (const char* db = std::getenv("BRIVANE_TEST_DATABASE"); db && *db)
    m_settings.database = db;
  // Comes after all defaults, so a test can override each of them, and before App and HttpServer
  // are built from the settings.
  if (adjust)
    adjust(m_settings);
  log::setLevel(m_settings.logLevel);
  crypto::init();
  m_app = std::make_unique<App>(m_settings);
  m_server = std::make_unique<HttpServer>(*m_app, m_settings);
  // Binding happens before the thread starts, so the port is settled when the constructor returns.
  m_server->bind();
  m_caFile = (dir / "tls" / "ca.pem").string();
  m_thread = std::thread([this] { m_server->run(false); });
}

// May be called more than once: after the join the thread is no longer joinable, so the
// destructor's call does nothing if a test has already stopped the server.
void TestServer::stop()
{
  if (m_thread.joinable()) {
    m_server->stop();
    m_thread.join();
  }
}

// The order matters: the thread uses the server and the server refers to the app, so they end in
// that order. Both are reset here, not left to the member destructors, so that they are gone
// before their data directory is deleted.
TestServer::~TestServer()
{
  stop();
  m_server.reset();
  m_app.reset();
  std::filesystem::remove_all(m_settings.dataDir);
}

// Created at the first call and kept until the process exits, so accounts and records made by one
// test stay there for the next.
TestServer& TestServer::shared()
{
  static TestServer server;
  return server;
}

std::string uniqueEmail(const std::string& hint)
{
  static std::atomic<int> counter{0};
  static const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  return hint + "." + std::to_string(::getpid()) + "." + std::to_string(stamp % 1000000) + "." +
         std::to_string(counter++) + "@example.com";
}

Account signUp(TestServer& server, const std::string& hint)
{
  Account a{uniqueEmail(hint), "correct horse 1", {}, 0};
  Api api(server);
  HttpResult r = api.post("/register", {{"email", a.email}, {"password", a.password},
                                        {"password_confirmation", a.password}, {"name", ""}});
  if (r.status != 200)
    throw std::runtime_error("register failed: " + r.body);
  r = api.post("/login", {{"email", a.email}, {"password", a.password}, {"remember_me", true}});
  if (r.status != 200)
    throw std::runtime_error("login failed: " + r.body);
  a.token = std::string(r.json().at("token").as_string());
  // An Api keeps the token it was built with, so reading the user's own id takes a second one that
  // carries the new token.
  r = Api(server, a.token).get("/user/");
  a.id = r.json().at("data").at("id").as_int64();
  return a;
}

// The id is the same in every call, so tests take a record's real id from the answer with
// dataId(). Empty fields are sent as null, not left out.
json::object clientJson(const std::string& name)
{
  auto pair = [](const char* k, json::value v) { return json::object{{"key", k}, {"value", std::move(v)}}; };
  return {{"id", 999999999999LL},
          {"name", name},
          {"fields", json::array{pair("whatsapp", "+90 555"), pair("phone", "+49 30 1234"),
                                 pair("private_note", "pays late"), pair("email", "billing@acme.test"),
                                 pair("twitter", nullptr), pair("linkedin", "acme"), pair("instagram", nullptr)}}};
}

// `clientId` is a JSON value, not an integer, so that a test can pass null. The field values mix
// strings, a number and nulls.
json::object projectJson(const std::string& name, json::value clientId)
{
  auto pair = [](const char* k, json::value v) { return json::object{{"key", k}, {"value", std::move(v)}}; };
  return {{"id", 999999999999LL},
          {"name", name},
          {"client_id", std::move(clientId)},
          {"status", "Active"},
          {"fields", json::array{pair("start_date", "2024-03-05T00:00:00.000"), pair("end_date", nullptr),
                                 pair("private_note", "phase 1"), pair("hourly_rate", 45.5),
                                 pair("total_budget", nullptr), pair("currency", nullptr),
                                 pair("currency_symbol", "€")}}};
}

// The name travels as an entry of "fields", not as a member beside "price"; logJson() sends its
// title at the top level.
json::object transactionJson(double price, std::int64_t currencyId, json::value projectId, const std::string& date,
                             const std::string& name)
{
  return {{"price", price},   {"currency_id", currencyId}, {"project_id", std::move(projectId)},
          {"status", "Paid"}, {"date", date},              {"fields", json::array{json::object{{"key", "name"}, {"value", name}}}}};
}

json::object logJson(std::int64_t projectId, std::int64_t seconds, const std::string& date, const std::string& title)
{
  return {{"id", 999999999999LL}, {"project_id", projectId}, {"second", seconds}, {"date", date}, {"title", title}};
}

// Puts status and body into the exception, so a failed request shows the server's refusal and not
// just a missing "data".
std::int64_t dataId(const HttpResult& r)
{
  if (r.status != 200 && r.status != 201)
    throw std::runtime_error("request failed (" + std::to_string(r.status) + "): " + r.body);
  return r.json().at("data").at("id").as_int64();
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition())
      return true;
    // One more check at the deadline catches a condition that came true just after the last one.
    // Even a timeout of zero evaluates the condition, and a slow condition can run past the
    // deadline.
    if (std::chrono::steady_clock::now() >= deadline)
      return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

namespace {

// Makes a single pass without waiting; resetCodeFromOutbox() repeats it. Matching mails are
// deleted, so a code can be taken only once, while mails to others or without a code stay.
std::string takeCodeFromOutbox(const std::string& dataDir, const std::string& email)
{
  std::filesystem::file_time_type newest{};
  std::string code;
  // Collected first and removed after the loop, because it is unspecified whether a directory
  // iterator notices files deleted during the walk.
  std::vector<std::filesystem::path> read;
  // Needs six digits alone on an indented line: "\n    123456\r\n" yields 123456, while seven
  // digits or digits inside a sentence do not match.
  static const std::regex codeLine(R"(\n\s+(\d{6})\r?\n)");
  const auto outbox = std::filesystem::path(dataDir) / "outbox";
  if (!std::filesystem::exists(outbox))
    return code;
  for (const auto& entry : std::filesystem::directory_iterator(outbox)) {
    if (entry.path().extension() != ".eml")
      continue;
    std::ifstream in(entry.path());
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    std::smatch m;
    if (text.find("To: " + email + "\r\n") == std::string::npos || !std::regex_search(text, m, codeLine))
      continue;
    read.push_back(entry.path());
    // The first match is taken whatever its time, because the epoch of the file clock is up to the
    // implementation and a default `newest` may lie after real file times. On equal times the mail
    // listed later wins.
    if (code.empty() || entry.last_write_time() >= newest) {
      newest = entry.last_write_time();
      code = m[1];
    }
  }
  // Read mail is gone, so the next call sees only newer codes.
  for (const auto& p : read)
    std::filesystem::remove(p);
  return code;
}

} // namespace

std::string resetCodeFromOutbox(const std::string& dataDir, const std::string& email)
{
  std::string code;
  // The condition stores the code as it tests it: a successful pass has already deleted the mail,
  // so it could not be read again.
  waitFor([&] { return !(code = takeCodeFromOutbox(dataDir, email)).empty(); });
  return code;
}

// Adds the queue rows to the outbox files that carry the address and deletes nothing. Mail already
// taken by resetCodeFromOutbox() no longer counts as a file.
long long mailFor(TestServer& server, const std::string& email)
{
  long long queued = 0;
  server.app().db().read([&](soci::session& sql) {
    sql << "SELECT COUNT(*) FROM mail_queue WHERE recipient = :r", soci::into(queued), soci::use(email);
  });
  const auto outbox = std::filesystem::path(server.dataDir()) / "outbox";
  if (std::filesystem::exists(outbox)) {
    for (const auto& entry : std::filesystem::directory_iterator(outbox)) {
      std::ifstream in(entry.path());
      std::stringstream ss;
      ss << in.rdbuf();
      if (ss.str().find("To: " + email + "\r\n") != std::string::npos)
        ++queued;
    }
  }
  return queued;
}

} // namespace brivane::test
