#pragma once

#include <functional>
#include <memory>
#include <string>

namespace brivane {

class App;
struct Settings;

// The network side: accepts connections (HTTPS, or plain HTTP when the
// settings ask for it), reads requests with limits and time-outs, runs
// App::handle on the worker pool and writes the answers.
class HttpServer {
public:
  HttpServer(App& app, const Settings& settings);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds the listening socket (port 0 picks a free port); throws on failure.
  void bind();
  // "https://127.0.0.1:8443" (or http://), valid after bind().
  [[nodiscard]] std::string address() const;
  [[nodiscard]] unsigned short port() const;
  // Serves until stop() or SIGTERM/SIGINT (when handleSignals), then lets the
  // requests in flight finish and returns.
  void run(bool handleSignals);
  // Thread-safe; returns at once. run() returns once in-flight work is done.
  void stop();
  // Requests being run by the application right now.
  [[nodiscard]] unsigned requestsInFlight() const;

private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

} // namespace brivane
