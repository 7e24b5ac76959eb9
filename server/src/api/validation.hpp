#pragma once

#include "messages.hpp"

#include <boost/json/object.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brivane {

// Reads the attributes of a record the client wrote. The client sends some
// attributes as top-level keys and the others as a "fields" list of
// {"key", "value"} pairs; both are looked up here, a pair winning over a
// top-level key of the same name. Every problem is collected; finish() then
// refuses the request (422) naming each field at fault by its label.
class FieldReader {
public:
  explicit FieldReader(boost::json::object body);
  FieldReader(const FieldReader&) = delete; // m_pairs points into m_body
  FieldReader& operator=(const FieldReader&) = delete;

  [[nodiscard]] bool has(const Field& field) const;
  // Text or null. `maxChars` counts characters, not bytes.
  std::optional<std::string> text(const Field& field, std::size_t maxChars, bool required = false);
  // A JSON number, or text holding one (finite, |x| < 1e13).
  std::optional<double> number(const Field& field, bool required = false);
  // A whole JSON number (or decimal text).
  std::optional<std::int64_t> integer(const Field& field, bool required = false);
  // A calendar date "Y-M-D" (month and day with or without leading zero,
  // optionally followed by a time of day), returned as "YYYY-MM-DD".
  std::optional<std::string> day(const Field& field, bool required = false);
  // An ISO 8601 date with optional time of day and zone, kept as written.
  std::optional<std::string> dateTime(const Field& field, bool required = false);
  // A JSON true or false, or null.
  std::optional<bool> boolean(const Field& field, bool required = false);
  // The value of one of `allowed`, or null.
  std::optional<std::string> oneOf(const Field& field, const Text::Choices& allowed, bool required = false);

  void addError(Text message) { m_errors.push_back(std::move(message)); }
  // Throws HttpError(422) when any problem was found.
  void finish() const;

private:
  const boost::json::value* find(std::string_view key) const;
  void missing(const Field& field);

  const boost::json::object m_body;
  const boost::json::array* m_pairs = nullptr;
  std::vector<Text> m_errors;
};

[[nodiscard]] std::size_t utf8Length(std::string_view text);
// "Y-M-D" with optional time -> "YYYY-MM-DD"; nullopt when not a real date.
[[nodiscard]] std::optional<std::string> normaliseDay(std::string_view text);
[[nodiscard]] bool isIsoDateTime(std::string_view text);
[[nodiscard]] bool isPlausibleEmail(std::string_view email);
// Trimmed and lower-cased: one account per address however it is typed.
[[nodiscard]] std::string normaliseEmail(std::string_view email);

} // namespace brivane
