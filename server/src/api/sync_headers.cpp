/*
 * Turns the Idempotency-Key and If-Match request headers into checked values, and writes a
 * record's revision into the ETag of an answer or an error. A missing header gives nothing, while
 * a malformed one throws 422, so callers can tell an unconditional request from a broken one. The
 * tag written here is the same quoted number the If-Match parser reads, so a client can send an
 * ETag back unchanged.
 */
#include "api/sync_headers.hpp"

#include "text.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace brivane {
namespace {

// The cast matters because isxdigit is undefined for negative values, which a plain char above 127
// can be.
bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

std::string etag(std::int64_t revision) { return "\"" + std::to_string(revision) + "\""; }

// `"123"`: a revision as ETag writes it.
std::optional<std::int64_t> quotedRevision(std::string_view tag)
{
  // Three characters are the two quotes and at least one digit, so "" is refused, and so is a weak
  // tag such as W/"7", which does not start with a quote.
  if (tag.size() < 3 || tag.front() != '"' || tag.back() != '"')
    return std::nullopt;
  const std::string_view digits = tag.substr(1, tag.size() - 2);
  // Eighteen digits always fit an int64, so from_chars below cannot overflow and its result needs
  // no check.
  if (digits.size() > 18)
    return std::nullopt;
  std::int64_t revision = 0;
  // from_chars alone would stop at the x of 7x and return 7, or accept a minus sign.
  for (char c : digits)
    if (!std::isdigit(static_cast<unsigned char>(c)))
      return std::nullopt;
  std::from_chars(digits.data(), digits.data() + digits.size(), revision);
  return revision;
}

} // namespace

std::optional<std::string> idempotencyKey(const Request& request)
{
  if (!request.idempotencyKey)
    return std::nullopt;
  const std::string_view key = trimSpaces(*request.idempotencyKey);
  constexpr std::size_t kDashes[] = {8, 13, 18, 23};
  // The length is settled first, and the loop stops at the first wrong character.
  bool ok = key.size() == 36;
  for (std::size_t i = 0; ok && i < key.size(); ++i) {
    const bool dash = std::find(std::begin(kDashes), std::end(kDashes), i) != std::end(kDashes);
    ok = dash ? key[i] == '-' : isHex(key[i]);
  }
  if (!ok)
    throw HttpError(422, std::vector<Text>{Text(Msg::MalformedIdempotencyKey)});
  std::string out(key);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool ExpectedRevision::admits(std::int64_t stored) const
{
  return any || std::find(revisions.begin(), revisions.end(), stored) != revisions.end();
}

std::optional<ExpectedRevision> expectedRevision(const Request& request)
{
  if (!request.ifMatch)
    return std::nullopt;
  const HttpError malformed(422, std::vector<Text>{Text(Msg::MalformedIfMatch)});
  ExpectedRevision out;
  std::string_view rest = trimSpaces(*request.ifMatch);
  if (rest == "*") {
    out.any = true;
    return out;
  }
  // For "7", "8" the first pass takes "7" and the second, finding no comma, takes the rest. A
  // trailing comma leaves an empty last item, which is refused.
  while (true) {
    const std::size_t comma = rest.find(',');
    const std::optional<std::int64_t> revision = quotedRevision(trimSpaces(rest.substr(0, comma)));
    if (!revision)
      throw malformed;
    out.revisions.push_back(*revision);
    if (comma == std::string_view::npos)
      return out;
    rest = rest.substr(comma + 1);
  }
}

// This appends, so calling it twice on one response would send two ETag headers.
void setRevision(Response& response, std::int64_t revision) { response.headers.emplace_back("ETag", etag(revision)); }

void setRevision(HttpError& error, std::int64_t revision) { error.headers.emplace_back("ETag", etag(revision)); }

} // namespace brivane
