// Public reference data: configuration entries, currencies, health.
#include "api/health.hpp"
#include "api/json_util.hpp"
#include "api/record_helpers.hpp"
#include "db/reference.hpp"

#include <boost/json/serialize.hpp>


namespace brivane {
namespace json = boost::json;

namespace {

Response configs(App& app, RouteContext&)
{
  const Settings& s = app.settings();
  return jsonResponse(
      200, json::object{{"data", json::array{json::object{{"key", "minimum_application_version"},
                                                          {"value", s.minimumAppVersion}},
                                             json::object{{"key", "current_application_version"},
                                                          {"value", s.currentAppVersion}}}}});
}


// Ready (200) only when the database can be reached and written and has
// reported no damage; otherwise 503 naming the state, so that a load
// balancer stops sending requests here and a watchdog can act.
Response health(App& app, RouteContext& ctx) { return healthAnswer(app.db().health(), ctx.language); }

} // namespace

void registerReferenceRoutes(Router& r, App& app)
{
  auto bind = binder(app);
  r.add(Method::Get, "/configs", bind(configs));
  // Currencies change only through migrations, which have run before the
  // routes are registered, so the answer is built once.
  const auto currencies = std::make_shared<const std::string>(json::serialize(
      json::object{{"data", app.db().read([](soci::session& sql) { return db::reference::currencies(sql); })}}));
  r.add(Method::Get, "/currencies", [currencies](RouteContext&) {
    Response response;
    response.sharedBody = currencies;
    return response;
  });
  r.add(Method::Get, "/health", bind(health));
}

} // namespace brivane
