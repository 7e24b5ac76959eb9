/*
 * Appends JSON text to a string the caller owns. The typed writers first call key(), which adds
 * the separator and the name, then append the value or null. Callers write the braces themselves,
 * and key() relies on the opening one.
 */
#include "db/json_text.hpp"

#include <charconv>

namespace brivane::db {

std::string_view formatAmount(double value, char (&buf)[64])
{
  if (value == 0)
    value = 0; // no "-0"
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  // The fallback is a literal, so the view stays valid; otherwise it points into buf and lives
  // only as long as buf.
  if (ec != std::errc())
    return "0";
  return std::string_view(buf, static_cast<std::size_t>(end - buf));
}

std::string formatAmount(double value)
{
  char buf[64];
  return std::string(formatAmount(value, buf));
}

namespace json_text {

// Copies unescaped stretches in one go; run marks where the next one starts. For a"b, the quote at
// i = 1 appends a, sets run to 2 and writes the escape, and the append after the loop adds b.
void escaped(std::string& out, std::string_view text)
{
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, so UTF-8 bytes from 0x80 up are not taken for control characters where char is
    // signed.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\')
      continue;
    out.append(text, run, i - run);
    run = i + 1;
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    case '\b': out += "\\b"; break;
    case '\f': out += "\\f"; break;
    default:
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  out.append(text, run, std::string_view::npos);
  out += '"';
}

// The last character decides on the comma, so out must not be empty. k is written unescaped and
// must need no escaping.
void key(std::string& out, std::string_view k)
{
  if (out.back() != '{')
    out += ',';
  out += '"';
  out += k;
  out += "\":";
}

void text(std::string& out, std::string_view k, const Nullable<std::string>& v)
{
  key(out, k);
  if (v.isNull())
    out += "null";
  else
    escaped(out, v.value);
}

void text(std::string& out, std::string_view k, const std::optional<std::string_view>& v)
{
  key(out, k);
  if (!v)
    out += "null";
  else
    escaped(out, *v);
}

namespace {

void number(std::string& out, long long v)
{
  // The longest long long has 20 characters with its sign, so the conversion always fits.
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, end);
}

} // namespace

void integer(std::string& out, std::string_view k, const std::optional<long long>& v)
{
  key(out, k);
  if (v)
    number(out, *v);
  else
    out += "null";
}

void integer(std::string& out, std::string_view k, const Nullable<long long>& v)
{
  key(out, k);
  if (v.isNull())
    out += "null";
  else
    number(out, v.value);
}

void amount(std::string& out, std::string_view k, const Nullable<double>& v)
{
  key(out, k);
  if (v.isNull()) {
    out += "null";
    return;
  }
  char buf[64];
  out += '"';
  out += formatAmount(v.value, buf);
  out += '"';
}

} // namespace json_text
} // namespace brivane::db
