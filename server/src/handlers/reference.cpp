// Public reference data: configuration entries, currencies, health.
#include "json_util.hpp"
#include "record_helpers.hpp"
#include "records.hpp"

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


Response health(App& app, RouteContext&)
{
  app.db().read([](soci::session& sql) {
    long long one = 0;
    sql << "SELECT 1", soci::into(one);
  });
  return jsonResponse(200, json::object{{"result", true}});
}

} // namespace

void registerReferenceRoutes(Router& r, App& app)
{
  auto bind = binder(app);
  r.add("GET", "/configs", bind(configs));
  // Currencies change only through migrations, which have run before the
  // routes are registered, so the answer is built once.
  const auto currencies = std::make_shared<const std::string>(json::serialize(
      json::object{{"data", app.db().read([](soci::session& sql) { return records::currencies(sql); })}}));
  r.add("GET", "/currencies", [currencies](RouteContext&) {
    Response response;
    response.sharedBody = currencies;
    return response;
  });
  r.add("GET", "/health", bind(health));
}

} // namespace brivane
