/*
 * Turns JSON values into answers and request bodies into JSON objects, raising HttpError 400 for a
 * body that cannot become one.
 */
#include "api/json_util.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>


namespace brivane {

Response jsonResponse(unsigned status, const boost::json::value& body)
{
  Response r;
  r.status = status;
  r.body = boost::json::serialize(body);
  return r;
}

boost::json::object parseBodyObject(const std::string& body, unsigned maxDepth)
{
  // Whitespace alone counts as empty too. It must be caught before the parser, which reports blank
  // text as an error.
  if (body.find_first_not_of(" \t\r\n") == std::string::npos)
    return {};
  boost::json::parse_options opts;
  opts.max_depth = maxDepth;
  boost::system::error_code ec;
  boost::json::value v = boost::json::parse(body, ec, {}, opts);
  if (ec)
    throw HttpError(400, Text(Msg::BodyNotJson, {ec.message()}));
  if (!v.is_object())
    throw HttpError(400, Text(Msg::BodyNotObject));
  return std::move(v.as_object());
}

} // namespace brivane
