#include "api/validation.hpp"

#include "http/http_types.hpp"

#include <boost/json/array.hpp>

#include <cctype>
#include <charconv>
#include <cmath>
#include <regex>

namespace brivane {
namespace json = boost::json;

namespace {
// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool validDate(int y, int m, int d)
{
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month has to be checked before it serves as an index into the table.
  if (y < 1 || m < 1 || m > 12 || d < 1)
    return false;
  // For 2023-02-29 the limit is 28 + 0, so it is refused; for 2024-02-29 it is 28 + 1.
  return d <= days[m - 1] + (m == 2 && isLeap(y) ? 1 : 0);
}

// Optional as a whole, as are the seconds, the fraction and the zone within it. The groups do not
// capture, so year, month and day stay groups 1 to 3 in both expressions built on it.
const std::string kTimeOfDay = R"((?:[T ]\d{2}:\d{2}(?::\d{2}(?:\.\d{1,9})?)?(?:Z|[+-]\d{2}(?::?\d{2})?)?)?)";
} // namespace

// Counts the bytes that start a character by skipping continuation bytes, which have the form
// 10xxxxxx. "é" is C3 A9: C3 counts and A9 does not, giving 1.
std::size_t utf8Length(std::string_view text)
{
  std::size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80)
      ++n;
  return n;
}

std::optional<std::string> normaliseDay(std::string_view text)
{
  static const std::regex re("^(\\d{4})-(\\d{1,2})-(\\d{1,2})" + kTimeOfDay + "$");
  std::match_results<std::string_view::const_iterator> m;
  // The length is tested first, so the expression never runs over more than 64 bytes.
  if (text.size() > 64 || !std::regex_match(text.begin(), text.end(), m, re))
    return std::nullopt;
  // The groups hold one to four digits, so stoi can neither fail nor overflow.
  const int y = std::stoi(m[1].str()), mo = std::stoi(m[2].str()), d = std::stoi(m[3].str());
  if (!validDate(y, mo, d))
    return std::nullopt;
  char buf[48];
  // Any time and zone are dropped without conversion: the day is the one written.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, mo, d);
  return std::string(buf);
}

bool isIsoDateTime(std::string_view text)
{
  // Month and day need two digits here, because the text is kept as written: "2024-3-5" passes
  // normaliseDay but not this.
  static const std::regex re("^(\\d{4})-(\\d{2})-(\\d{2})" + kTimeOfDay + "$");
  std::match_results<std::string_view::const_iterator> m;
  if (text.size() > 64 || !std::regex_match(text.begin(), text.end(), m, re))
    return false;
  return validDate(std::stoi(m[1].str()), std::stoi(m[2].str()), std::stoi(m[3].str()));
}

bool isPlausibleEmail(std::string_view email)
{
  if (email.size() < 3 || email.size() > 254)
    return false;
  // Exactly one @, with something in front of it.
  const auto at = email.find('@');
  if (at == 0 || at == std::string_view::npos || email.find('@', at + 1) != std::string_view::npos)
    return false;
  const std::string_view domain = email.substr(at + 1);
  const auto dot = domain.find('.');
  if (dot == 0 || dot == std::string_view::npos || domain.back() == '.')
    return false;
  // Refuses spaces, control characters and the punctuation of address lists. Bytes above 0x7f
  // pass.
  for (unsigned char c : email)
    if (c <= 0x20 || c == 0x7f || c == '<' || c == '>' || c == ',' || c == ';' || c == '"' || c == '\\')
      return false;
  return true;
}

std::string normaliseEmail(std::string_view email)
{
  const auto b = email.find_first_not_of(" \t\r\n");
  // A blank text gives an empty result, which isPlausibleEmail refuses as too short.
  if (b == std::string_view::npos)
    return {};
  const auto e = email.find_last_not_of(" \t\r\n");
  std::string out(email.substr(b, e - b + 1));
  // tolower is undefined for negative values, and a plain char may be negative, hence the cast to
  // unsigned char.
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

FieldReader::FieldReader(json::object body) : m_body(std::move(body))
{
  // A "fields" of null counts as absent. The list is searched in m_body, not in the argument,
  // because m_pairs must point into the member.
  if (const json::value* f = m_body.if_contains("fields"); f && !f->is_null()) {
    if (!f->is_array()) {
      m_errors.emplace_back(Msg::MalformedFieldList);
      return;
    }
    m_pairs = &f->as_array();
    // Every pair is checked here so that find() can read its key without testing. One bad pair
    // discards the whole list, and the recorded error makes finish() refuse the request.
    for (const json::value& pair : *m_pairs) {
      if (!pair.is_object() || !pair.as_object().if_contains("key") || !pair.as_object().at("key").is_string()) {
        m_errors.emplace_back(Msg::MalformedFieldList);
        m_pairs = nullptr;
        return;
      }
    }
  }
}

// Returns null only when the key is in neither place. The result points into the reader's body, or
// to a static null value, and must not outlive the reader.
const json::value* FieldReader::find(std::string_view key) const
{
  if (m_pairs) {
    // The last pair of a key wins, as a later assignment would.
    for (auto it = m_pairs->rbegin(); it != m_pairs->rend(); ++it) {
      const json::object& pair = it->as_object();
      if (pair.at("key").as_string() == key) {
        // A pair without a "value" counts as an explicit null and still hides a top-level key of
        // the same name.
        const json::value* v = pair.if_contains("value");
        static const json::value null;
        return v ? v : &null;
      }
    }
  }
  return m_body.if_contains(key);
}

// An attribute sent as null counts as present.
bool FieldReader::has(const Field& field) const { return find(field.key) != nullptr; }

void FieldReader::missing(const Field& field) { m_errors.push_back(Text(Msg::Required, {&field})); }

std::optional<std::string> FieldReader::text(const Field& field, std::size_t maxChars, bool required)
{
  const json::value* v = find(field.key);
  if (!v || v->is_null()) {
    if (required)
      missing(field);
    return std::nullopt;
  }
  if (!v->is_string()) {
    m_errors.push_back(Text(Msg::NotText, {&field}));
    return std::nullopt;
  }
  std::string s(v->as_string());
  // Only a required text may not be blank; an optional one of spaces is returned as it came.
  if (required && s.find_first_not_of(" \t\r\n") == std::string::npos) {
    missing(field);
    return std::nullopt;
  }
  if (utf8Length(s) > maxChars) {
    m_errors.push_back(Text(Msg::TooLong, {&field, static_cast<std::int64_t>(maxChars)}));
    return std::nullopt;
  }
  // PostgreSQL text cannot hold it (the driver would cut the text there).
  if (s.find('\0') != std::string::npos) {
    m_errors.push_back(Text(Msg::UnstorableCharacter, {&field}));
    return std::nullopt;
  }
  return s;
}

std::optional<double> FieldReader::number(const Field& field, bool required)
{
  const json::value* v = find(field.key);
  // An empty text counts as absent here, whereas integer() refuses it.
  if (!v || v->is_null() || (v->is_string() && v->as_string().empty())) {
    if (required)
      missing(field);
    return std::nullopt;
  }
  double d = 0;
  bool ok = true;
  if (v->is_double())
    d = v->as_double();
  else if (v->is_int64())
    d = static_cast<double>(v->as_int64());
  else if (v->is_uint64())
    d = static_cast<double>(v->as_uint64());
  else if (v->is_string()) {
    const json::string& s = v->as_string();
    // The whole text must be consumed: "12.5" passes, while "12abc" and " 12" do not.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    ok = ec == std::errc() && end == s.data() + s.size();
  } else
    ok = false;
  // from_chars also accepts "inf" and "nan", which isfinite refuses here.
  if (!ok || !std::isfinite(d) || std::fabs(d) >= 1e13) {
    m_errors.push_back(Text(Msg::NotNumber, {&field}));
    return std::nullopt;
  }
  return d;
}

std::optional<std::int64_t> FieldReader::integer(const Field& field, bool required)
{
  const json::value* v = find(field.key);
  if (!v || v->is_null()) {
    if (required)
      missing(field);
    return std::nullopt;
  }
  // A double is taken only when it is whole: 3.0 gives 3, and 3.5 is refused. Below 9e15 a double
  // still holds each whole number exactly, and the test against INT64_MAX keeps the unsigned cast
  // from wrapping.
  std::int64_t n = 0;
  bool ok = true;
  if (v->is_int64())
    n = v->as_int64();
  else if (v->is_uint64() && v->as_uint64() <= static_cast<std::uint64_t>(INT64_MAX))
    n = static_cast<std::int64_t>(v->as_uint64());
  else if (v->is_double() && std::trunc(v->as_double()) == v->as_double() && std::fabs(v->as_double()) < 9e15)
    n = static_cast<std::int64_t>(v->as_double());
  else if (v->is_string()) {
    const json::string& s = v->as_string();
    // Decimal digits with an optional minus: the text "12.0" is refused although the JSON number
    // 12.0 is not. A value beyond 64 bits sets ec.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    ok = ec == std::errc() && end == s.data() + s.size() && !s.empty();
  } else
    ok = false;
  if (!ok) {
    m_errors.push_back(Text(Msg::NotWholeNumber, {&field}));
    return std::nullopt;
  }
  return n;
}

std::optional<std::string> FieldReader::day(const Field& field, bool required)
{
  // If text() returns nothing it has recorded any error itself, so none is added here.
  const auto t = text(field, 64, required);
  if (!t)
    return std::nullopt;
  auto d = normaliseDay(*t);
  if (!d)
    m_errors.push_back(Text(Msg::NotDate, {&field}));
  return d;
}

std::optional<std::string> FieldReader::dateTime(const Field& field, bool required)
{
  const auto t = text(field, 64, required);
  if (!t)
    return std::nullopt;
  // Checks the form only and returns the text unchanged, so the time and zone survive, unlike in
  // day().
  if (!isIsoDateTime(*t)) {
    m_errors.push_back(Text(Msg::NotDate, {&field}));
    return std::nullopt;
  }
  return t;
}

std::optional<bool> FieldReader::boolean(const Field& field, bool required)
{
  const json::value* v = find(field.key);
  if (!v || v->is_null()) {
    if (required)
      missing(field);
    return std::nullopt;
  }
  if (!v->is_bool()) {
    m_errors.push_back(Text(Msg::NotBoolean, {&field}));
    return std::nullopt;
  }
  return v->as_bool();
}

std::optional<std::string> FieldReader::oneOf(const Field& field, const Text::Choices& allowed, bool required)
{
  const auto t = text(field, 64, required);
  if (!t)
    return std::nullopt;
  // The match is exact, including case.
  for (const Choice* a : allowed)
    if (*t == a->value)
      return t;
  m_errors.push_back(Text(Msg::NotOneOf, {&field, allowed}));
  return std::nullopt;
}

void FieldReader::finish() const
{
  if (m_errors.empty())
    return;
  // Sends the errors in the order they were found.
  throw HttpError(422, m_errors);
}

} // namespace brivane
