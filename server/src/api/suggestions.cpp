// Feature suggestions and votes, shared by all users.
#include "api/json_util.hpp"
#include "api/record_helpers.hpp"
#include "db/records.hpp"
#include "api/validation.hpp"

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
                                           return records::suggestions(sql, uid, s.suggestionListLimit,
                                                                       s.suggestionsListedPerAuthor);
                                         })}});
}

Response create(App& app, RouteContext& ctx)
{
  const auto uid = app.authenticate(ctx);
  FieldReader f(app.parseBody(ctx.request));
  constexpr std::int64_t kMinTitle = 3, kMinDescription = 15;
  const auto title = f.text(field::suggestionTitle, 100, true);
  const auto description = f.text(field::suggestionDescription, 280, true);
  if (title && utf8Length(*title) < std::size_t(kMinTitle))
    f.addError(Text(Msg::TooShort, {&field::suggestionTitle, kMinTitle}));
  if (description && utf8Length(*description) < std::size_t(kMinDescription))
    f.addError(Text(Msg::TooShort, {&field::suggestionDescription, kMinDescription}));
  f.finish();
  json::object created = app.db().write([&](soci::session& sql) {
    AccountQuota quota = app.quota(sql, uid);
    quota.requireSuggestionToday();
    quota.requireRoomFor(RecordKind::Suggestion);
    quota.requireFits(field::suggestionTitle, title, false);
    quota.requireFits(field::suggestionDescription, description, false);
    long long id = 0, user = uid, now = unixNow();
    sql << "INSERT INTO feature_suggestions (user_id, title, description, created_at) VALUES (:u, :t, :d, :c) "
           "RETURNING id",
        soci::use(user), soci::use(*title), soci::use(*description), soci::use(now), soci::into(id);
    quota.requireStorage(quota.bytesOf(RecordKind::Suggestion, id));
    return *records::suggestion(sql, uid, id);
  });
  return jsonResponse(200, json::object{{"result", true}, {"data", std::move(created)}});
}

// Toggles the asking user's vote and answers the new count.
Response vote(App& app, RouteContext& ctx)
{
  const auto uid = app.authenticate(ctx);
  FieldReader f(app.parseBody(ctx.request));
  const auto id = f.integer(field::suggestion, true);
  f.finish();
  long long count = 0;
  bool voted = false;
  app.db().write([&](soci::session& sql) {
    long long sid = *id, user = uid, exists = 0, mine = 0;
    // Locking the suggestion makes two votes of one user take turns: both
    // would otherwise see "not voted yet" and insert the same vote twice.
    sql << std::string("SELECT COUNT(*) FROM (SELECT id FROM feature_suggestions WHERE id = :s") +
               app.db().forUpdate() + ") AS locked",
        soci::into(exists), soci::use(sid);
    if (exists == 0)
      throw HttpError(404, Text(Msg::SuggestionNotFound));
    sql << "SELECT COUNT(*) FROM feature_votes WHERE suggestion_id = :s AND user_id = :u", soci::into(mine),
        soci::use(sid), soci::use(user);
    if (mine > 0)
      sql << "DELETE FROM feature_votes WHERE suggestion_id = :s AND user_id = :u", soci::use(sid), soci::use(user);
    else
      sql << "INSERT INTO feature_votes (suggestion_id, user_id) VALUES (:s, :u)", soci::use(sid), soci::use(user);
    voted = mine == 0;
    sql << "SELECT COUNT(*) FROM feature_votes WHERE suggestion_id = :s", soci::into(count), soci::use(sid);
  });
  return jsonResponse(200, json::object{{"feature_vote_count", count}, {"isVoted", voted}, {"result", true}});
}

} // namespace

void registerSuggestionRoutes(Router& r, App& app)
{
  auto bind = binder(app);
  r.add("GET", "/feature-suggestion/list", bind(list));
  r.add("POST", "/feature-suggestion/create", bind(create));
  r.add("POST", "/feature-suggestion/vote", bind(vote));
}

} // namespace brivane
