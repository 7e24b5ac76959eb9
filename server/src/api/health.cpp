/*
 * Builds one JSON body for every database state before choosing the status, so a failure answer
 * keeps the fields of a good one and adds a message in the caller's language.
 */
#include "api/health.hpp"

#include <boost/json/object.hpp>

namespace brivane {

Response healthAnswer(DbHealth state, Language language)
{
  boost::json::object body{{"result", state == DbHealth::Ready},
                           {"database", dbHealthName(state)},
                           {"service", "brivane"},
                           {"protocol", kProtocolVersion}};
  if (state == DbHealth::Ready)
    return jsonResponse(200, body);
  // Any state not named here is reported as damaged, including one added to DbHealth later.
  const Msg message = state == DbHealth::Unreachable   ? Msg::HealthUnreachable
                      : state == DbHealth::NotWritable ? Msg::HealthNotWritable
                                                       : Msg::HealthDamaged;
  body["message"] = say(message, language);
  Response r = jsonResponse(503, body);
  // Only an unreachable database invites another try, after 2 seconds.
  if (state == DbHealth::Unreachable)
    r.headers.emplace_back("Retry-After", "2");
  return r;
}

} // namespace brivane
