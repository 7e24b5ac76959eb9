#pragma once

#include <boost/json/value.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace brivane {

// What the application layer sees of a request. Kept free of Beast types so
// that only the network code includes the (heavy) Beast headers.
struct Request {
  std::string method;        // "GET", "POST", ...
  std::string path;          // target without the query
  std::string body;
  std::string authorization; // the Authorization header, as sent
  std::string host;          // the Host header
  std::string remoteAddress; // the client's address (or the proxy's X-Forwarded-For)
};

struct Response {
  unsigned status = 200;
  std::string contentType = "application/json; charset=utf-8";
  std::string body;
  // When set, the body is this text instead of `body`: an answer kept in
  // memory (hundreds of kilobytes for a long list) is sent without a copy.
  std::shared_ptr<const std::string> sharedBody;
  [[nodiscard]] const std::string& text() const { return sharedBody ? *sharedBody : body; }
  std::vector<std::pair<std::string, std::string>> headers;
};

[[nodiscard]] Response jsonResponse(unsigned status, const boost::json::value& body);

// A refusal the client is told about: a status and a message a person can
// read, optionally with the list of every problem found ("errors").
class HttpError : public std::runtime_error {
public:
  HttpError(unsigned status, std::string message, std::vector<std::string> errors = {})
      : std::runtime_error(message), m_status(status), m_errors(std::move(errors))
  {
  }
  [[nodiscard]] unsigned status() const { return m_status; }
  [[nodiscard]] const std::vector<std::string>& errors() const { return m_errors; }
  std::vector<std::pair<std::string, std::string>> headers;

private:
  unsigned m_status;
  std::vector<std::string> m_errors;
};

[[nodiscard]] inline HttpError notFound() { return HttpError(404, "Record not found."); }

} // namespace brivane
