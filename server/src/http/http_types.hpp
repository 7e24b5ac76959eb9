#pragma once

#include "messages.hpp"

#include <boost/json/value.hpp>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace brivane {

// The methods the routes answer; every other one is Other (answered 405 on
// a known path, 404 elsewhere).
enum class Method { Get, Post, Put, Delete, Other };

// What the application layer sees of a request. Kept free of Beast types so
// that only the network code includes the (heavy) Beast headers.
struct Request {
  std::string method;        // "GET", "POST", ... (a HEAD request is a GET with `head` set)
  Method verb = Method::Other; // `method` as the router matches it
  bool head = false;         // only the headers are sent back
  std::string path;          // target without the query
  std::string body;
  std::string authorization; // the Authorization header, as sent
  std::string host;          // the Host header
  std::string remoteAddress; // the client's address (or the proxy's X-Forwarded-For)
  std::string acceptLanguage; // the Accept-Language header, as sent
  std::string query;          // the target after "?", as sent ("" without one)
  // Headers of the offline queue's writes; nothing when absent, several
  // lines of one name joined with ", ".
  std::optional<std::string> idempotencyKey; // Idempotency-Key
  std::optional<std::string> ifMatch;        // If-Match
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
// read, optionally with the list of every problem found ("errors"). The
// words are chosen when the answer is written, in the asker's language.
class HttpError : public std::runtime_error {
public:
  HttpError(unsigned status, Text message)
      : std::runtime_error(message.in(Language::English)), m_status(status), m_message(std::move(message))
  {
  }
  // Invalid input: every problem, the message being all of them in a row.
  HttpError(unsigned status, std::vector<Text> errors);

  [[nodiscard]] unsigned status() const { return m_status; }
  [[nodiscard]] std::string message(Language language) const;
  [[nodiscard]] std::vector<std::string> errors(Language language) const;
  std::vector<std::pair<std::string, std::string>> headers;
  // Sent as the answer's "data" beside the message: what the refused
  // request would have needed to know (the record as it is now).
  std::optional<boost::json::value> data;

private:
  unsigned m_status;
  std::optional<Text> m_message; // unset: the errors joined
  std::vector<Text> m_errors;
};

[[nodiscard]] inline HttpError notFound() { return HttpError(404, Text(Msg::RecordNotFound)); }

} // namespace brivane
