#pragma once

#include "app.hpp"
#include "http/http_server.hpp"
#include "settings.hpp"

#include <boost/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace brivane::test {

struct HttpResult {
  unsigned status = 0;
  std::string body;
  std::map<std::string, std::string> headers; // names in lower case
  [[nodiscard]] boost::json::value json() const;
  // The "message" of a refusal, or "" when there is none.
  [[nodiscard]] std::string message() const;
};

// A real HTTPS client: a new TLS connection per request, the server's
// certificate checked against the test CA and the address 127.0.0.1. Sends
// the headers the desktop client sends.
class HttpsClient {
public:
  HttpsClient(unsigned short port, std::string caFile, bool tls = true)
      : m_port(port), m_caFile(std::move(caFile)), m_tls(tls)
  {
  }
  HttpResult request(const std::string& method, const std::string& target, const std::string& body = {},
                     const std::string& token = {}, const std::map<std::string, std::string>& extra = {}) const;
  // Sends bytes as they are and returns everything the server answers.
  std::string raw(const std::string& bytes) const;
  // Sends the request, waits until `done` holds (the server has acted on
  // it, as another connection sees) and closes the connection without
  // reading the answer: lost on the way, as on a line that dropped. False
  // when `done` never held.
  bool sendAndLoseTheAnswer(const std::string& method, const std::string& target, const std::string& body,
                            const std::string& token, const std::map<std::string, std::string>& extra,
                            const std::function<bool()>& done) const;

private:
  unsigned short m_port;
  std::string m_caFile;
  bool m_tls;
};

// brivane-server inside the test process: App + HttpServer on 127.0.0.1:0
// with a fresh data directory; the database is a temporary SQLite file, or
// the PostgreSQL database named by BRIVANE_TEST_DATABASE.
class TestServer {
public:
  explicit TestServer(const std::function<void(Settings&)>& adjust = {});
  ~TestServer();

  // The server most tests share (one per test process).
  static TestServer& shared();

  [[nodiscard]] HttpsClient client() const { return HttpsClient(m_server->port(), m_caFile, !m_settings.plainHttp); }
  [[nodiscard]] App& app() { return *m_app; }
  [[nodiscard]] const Settings& settings() const { return m_settings; }
  [[nodiscard]] const std::string& dataDir() const { return m_settings.dataDir; }
  [[nodiscard]] unsigned short port() const { return m_server->port(); }
  [[nodiscard]] HttpServer& http() { return *m_server; }
  void stop();

private:
  Settings m_settings;
  std::string m_caFile;
  std::unique_ptr<App> m_app;
  std::unique_ptr<HttpServer> m_server;
  std::thread m_thread;
};

// Holds the first request `method path` that reaches `step` until release()
// (or the end of the gate); every other request passes. With `hold` false
// the request is only noted and goes on: waitUntilHeld() then tells that it
// got there.
class StepGate {
public:
  StepGate(TestServer& server, std::string step, std::string method, std::string path, bool hold = true)
      : m_server(server), m_released(!hold)
  {
    server.app().setStepHook([this, step, method, path](std::string_view s, const Request& r) {
      if (s != step || r.method != method || r.path != path)
        return;
      std::unique_lock lock(m_mutex);
      if (m_held)
        return;
      m_held = true;
      m_changed.notify_all();
      m_changed.wait(lock, [&] { return m_released; });
    });
  }
  ~StepGate()
  {
    release();
    m_server.app().setStepHook(nullptr);
  }
  [[nodiscard]] bool waitUntilHeld()
  {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_held; });
  }
  void release()
  {
    std::lock_guard lock(m_mutex);
    m_released = true;
    m_changed.notify_all();
  }

private:
  TestServer& m_server;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_held = false;
  bool m_released = false;
};

struct Account {
  std::string email;
  std::string password;
  std::string token; // without "Bearer "
  std::int64_t id = 0;
};

// Calls to one server as one signed-in user, with JSON bodies.
class Api {
public:
  explicit Api(TestServer& server, std::string token = {}) : m_client(server.client()), m_token(std::move(token)) {}
  HttpResult get(const std::string& path) const { return m_client.request("GET", "/api" + path, {}, m_token); }
  HttpResult post(const std::string& path, const boost::json::value& body) const
  {
    return m_client.request("POST", "/api" + path, boost::json::serialize(body), m_token);
  }
  HttpResult put(const std::string& path, const boost::json::value& body) const
  {
    return m_client.request("PUT", "/api" + path, boost::json::serialize(body), m_token);
  }
  HttpResult del(const std::string& path, const boost::json::value& body = nullptr) const
  {
    return m_client.request("DELETE", "/api" + path, body.is_null() ? "" : boost::json::serialize(body), m_token);
  }
  [[nodiscard]] const HttpsClient& client() const { return m_client; }

private:
  HttpsClient m_client;
  std::string m_token;
};

// Settings that point another server at `first`'s database, keeping
// `listCacheMiB` of list answers.
std::function<void(Settings&)> sameDatabase(const TestServer& first, unsigned listCacheMiB = 64);

// A unique address for this test run (the PostgreSQL database is shared by
// every test of a run).
std::string uniqueEmail(const std::string& hint = "user");
// Registers and signs in a new account.
Account signUp(TestServer& server, const std::string& hint = "user");

// Records in the JSON the desktop client writes.
boost::json::object clientJson(const std::string& name);
boost::json::object projectJson(const std::string& name, boost::json::value clientId);
boost::json::object transactionJson(double price, std::int64_t currencyId, boost::json::value projectId,
                                    const std::string& date, const std::string& name = "Invoice");
boost::json::object logJson(std::int64_t projectId, std::int64_t seconds, const std::string& date,
                            const std::string& title = "Work");

// Id of the "data" record of a successful answer.
std::int64_t dataId(const HttpResult& r);

// The reset code in the newest mail of the outbox addressed to `email`.
// Mail is delivered by the server's sender thread after the answer, so this
// waits (up to 20 s) until such a mail is there; "" when none came.
std::string resetCodeFromOutbox(const std::string& dataDir, const std::string& email);

// Mail for `email` queued or already written to the outbox. The queue row is
// written with the request's own transaction, so right after the answer this
// tells whether the request produced a mail at all.
long long mailFor(TestServer& server, const std::string& email);

// Polls `condition` every 10 ms until it holds or `timeout` passes; returns its last value.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(20));

} // namespace brivane::test
