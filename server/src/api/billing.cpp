// How the signed-in user bills their time: a rounding rule and a billable
// default per project, a billable choice per work log. These travel on
// addresses of their own so that the JSON of projects and logs stays as
// every client already reads it.
#include "api/record_helpers.hpp"
#include "api/validation.hpp"
#include "db/billing.hpp"

#include <algorithm>

namespace brivane {
namespace json = boost::json;

namespace {

const Text::Choices kModes{&choice::roundNone, &choice::roundUp, &choice::roundNearest, &choice::roundDown};
const Text::Choices kMinutes{&choice::minutes1,  &choice::minutes5,  &choice::minutes6, &choice::minutes10,
                             &choice::minutes15, &choice::minutes30, &choice::minutes60};
const Text::Choices kScopes{&choice::scopeEntry, &choice::scopeTotal};

// The whole rule, every part required: a PUT replaces what was stored.
db::billing::ProjectRule readRule(const json::object& body)
{
  FieldReader f(body);
  db::billing::ProjectRule rule;
  rule.mode = f.oneOf(field::roundingMode, kModes, true).value_or("");
  if (auto m = f.integer(field::roundingMinutes, true)) {
    const std::string text = std::to_string(*m);
    const bool allowed =
        std::any_of(kMinutes.begin(), kMinutes.end(), [&](const Choice* c) { return c->value == text; });
    if (!allowed)
      f.addError(Text(Msg::NotOneOf, {&field::roundingMinutes, kMinutes}));
    rule.minutes = *m;
  }
  rule.scope = f.oneOf(field::roundingScope, kScopes, true).value_or("");
  rule.billableDefault = f.boolean(field::billableDefault, true).value_or(true);
  f.finish();
  return rule;
}

// true, false, or null (the log follows its project); the key itself must
// be there, so that an empty body never clears a choice by accident.
std::optional<bool> readLogChoice(const json::object& body)
{
  FieldReader f(body);
  if (!f.has(field::billable))
    f.addError(Text(Msg::Required, {&field::billable}));
  const std::optional<bool> billable = f.boolean(field::billable);
  f.finish();
  return billable;
}

Response list(App& app, RouteContext& ctx)
{
  const auto uid = app.authenticate(ctx);
  json::object data = app.db().read([&](soci::session& sql) {
    return json::object{{"projects", db::billing::projectRules(sql, uid)}, {"logs", db::billing::logChoices(sql, uid)}};
  });
  return jsonResponse(200, json::object{{"data", std::move(data)}});
}

Response setProject(App& app, RouteContext& ctx)
{
  const auto uid = app.authenticate(ctx);
  const auto id = pathId(ctx.params.at(0));
  const db::billing::ProjectRule rule = readRule(app.parseBody(ctx.request));
  auto stored = app.writeRecords(uid, [&](soci::session& sql) { return db::billing::setProjectRule(sql, uid, id, rule); });
  if (!stored)
    throw notFound();
  return jsonResponse(200, json::object{{"data", std::move(*stored)}});
}

Response setLog(App& app, RouteContext& ctx)
{
  const auto uid = app.authenticate(ctx);
  const auto id = pathId(ctx.params.at(0));
  const std::optional<bool> billable = readLogChoice(app.parseBody(ctx.request));
  auto stored =
      app.writeRecords(uid, [&](soci::session& sql) { return db::billing::setLogBillable(sql, uid, id, billable); });
  if (!stored)
    throw notFound();
  return jsonResponse(200, json::object{{"data", std::move(*stored)}});
}

} // namespace

void registerBillingRoutes(Router& r, App& app)
{
  auto bind = binder(app);
  r.add(Method::Get, "/billing", bind(list));
  r.add(Method::Put, "/projects/{}/billing", bind(setProject));
  r.add(Method::Put, "/logs/{}/billing", bind(setLog));
}

} // namespace brivane
