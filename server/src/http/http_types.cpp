/*
 * Renders an HttpError's texts: what() is fixed in English at construction, while message() and
 * errors() pick the words per call.
 */
#include "http/http_types.hpp"

namespace brivane {

namespace {
std::string joined(const std::vector<Text>& errors, Language language)
{
  std::string out;
  for (const Text& e : errors)
    out.append(out.empty() ? "" : " ").append(e.in(language));
  return out;
}
} // namespace

// The base class is initialised before the members, so joined() reads `errors` before it is moved
// from.
HttpError::HttpError(unsigned status, std::vector<Text> errors)
    : std::runtime_error(joined(errors, Language::English)), m_status(status), m_errors(std::move(errors))
{
}

std::string HttpError::message(Language language) const
{
  return m_message ? m_message->in(language) : joined(m_errors, language);
}

std::vector<std::string> HttpError::errors(Language language) const
{
  std::vector<std::string> out;
  out.reserve(m_errors.size());
  for (const Text& e : m_errors)
    out.push_back(e.in(language));
  return out;
}

} // namespace brivane
