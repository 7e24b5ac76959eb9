// Feature suggestions and votes, shared by all users.
#include "api/json_util.hpp"
#include "api/record_helpers.hpp"
#include "api/validation.hpp"
#include "db/suggestions.hpp"

namespace brivane {
namespace json = boost::json;

namespace {

Response list(App& app, RouteContext& ctx)
{
  const auto uid = app.authenticate(ctx);
  // Capped, and capped per author: one account writing thousands of
  // suggestions must not make every reader's list as long as its own.
  const Settings& s = app.settings();
  return jsonResponse(200, json::object{{"data", app.db().read([&](soci::session& sql) {
                                           return db::suggestions::list(sql, uid, s.suggestionListLimit,
                                                                        s.suggestionsListedPerAuthor);
                                         })}});
}

// Does the quota steps of saveRecord itself, with the limit on the last 24 hours added in front.
Response create(App& app, RouteContext& ctx)
{
  const auto uid = app.authenticate(ctx);
  FieldReader f(app.parseBody(ctx.request));
  // text() only knows a maximum, so the minimums are checked here. They count characters too: a
  // title of two accented letters is too short even though it takes four bytes.
  constexpr std::int64_t kMinTitle = 3, kMinDescription = 15;
  const auto title = f.text(field::suggestionTitle, 100, true);
  const auto description = f.text(field::suggestionDescription, 280, true);
  // Skipped when text() returned nothing, because the reason has then been recorded already and a
  // second error would only repeat it.
  if (title && utf8Length(*title) < std::size_t(kMinTitle))
    f.addError(Text(Msg::TooShort, {&field::suggestionTitle, kMinTitle}));
  if (description && utf8Length(*description) < std::size_t(kMinDescription))
    f.addError(Text(Msg::TooShort, {&field::suggestionDescription, kMinDescription}));
  // Past this point title and description both hold a value: for a required field, text() records
  // an error whenever it returns nothing. The dereferences below depend on that.
  f.finish();
  // Checks, insert and storage count share one transaction, so a refusal by requireStorage also
  // takes back the new suggestion.
  json::object created = app.db().write([&](soci::session& sql) {
    AccountQuota quota = app.quota(sql, uid);
    // Comes before the total count, so an account at both limits gets the 429 with a waiting time,
    // not the 413.
    quota.requireSuggestionToday();
    quota.requireRoomFor(RecordKind::Suggestion);
    quota.requireFits(field::suggestionTitle, title, false);
    quota.requireFits(field::suggestionDescription, description, false);
    const auto id = db::suggestions::create(sql, uid, *title, *description, unixNow());
    // Nothing was stored before, so the whole size of the suggestion is the change.
    quota.requireStorage(quota.bytesOf(RecordKind::Suggestion, id));
    return *db::suggestions::find(sql, uid, id);
  });
  return jsonResponse(200, json::object{{"result", true}, {"data", std::move(created)}});
}

// Toggles the asking user's vote and answers the new count.
Response vote(App& app, RouteContext& ctx)
{
  const auto uid = app.authenticate(ctx);
  FieldReader f(app.parseBody(ctx.request));
  // Required, so finish() throws unless there is an id to dereference.
  const auto id = f.integer(field::suggestion, true);
  f.finish();
  // Takes the suggestion before the user, the reverse of the order in find and create. Both are
  // 64-bit integers, so the compiler would not notice a swap.
  const auto vote = app.db().write([&](soci::session& sql) { return db::suggestions::toggleVote(sql, *id, uid); });
  if (!vote)
    throw HttpError(404, Text(Msg::SuggestionNotFound));
  return jsonResponse(200,
                      json::object{{"feature_vote_count", vote->count}, {"isVoted", vote->voted}, {"result", true}});
}

} // namespace

void registerSuggestionRoutes(Router& r, App& app)
{
  auto bind = binder(app);
  r.add(Method::Get, "/feature-suggestion/list", bind(list));
  r.add(Method::Post, "/feature-suggestion/create", bind(create));
  r.add(Method::Post, "/feature-suggestion/vote", bind(vote));
}

} // namespace brivane
