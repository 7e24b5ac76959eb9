// Feature suggestions and votes, shared by all users.
#include "json_util.hpp"
#include "record_helpers.hpp"
#include "records.hpp"
#include "validation.hpp"

namespace brivane {
namespace json = boost::json;

namespace {

// The list is shared by all users; the caller's id is needed for the isVoted flag of each
// suggestion.
Response list(App& app, RouteContext& ctx)
{
  const auto uid = app.authenticate(ctx.request);
  return jsonResponse(200, json::object{{"data", app.db().read([&](soci::session& sql) { return records::suggestions(sql, uid); })}});
}

// Collects the complaints about both fields before finishing, then inserts the suggestion and
// answers with the record as a later read would show it.
Response create(App& app, RouteContext& ctx)
{
  const auto uid = app.authenticate(ctx.request);
  FieldReader f(app.parseBody(ctx.request));
  const auto title = f.text("title", 100, true);
  const auto description = f.text("description", 280, true);
  // A missing title has no text to measure, so the optional is tested first. Two characters are
  // still too few: "ab" adds the error and "abc" does not.
  if (title && utf8Length(*title) <= 2)
    f.addError("The field \"title\" needs more than 2 characters.");
  if (description && utf8Length(*description) <= 14)
    f.addError("The field \"description\" needs more than 14 characters.");
  // The write below dereferences both optionals, so it relies on finish not returning when a field
  // has failed.
  f.finish();
  json::object created = app.db().write([&](soci::session& sql) {
    long long id = 0, user = uid, now = unixNow();
    sql << "INSERT INTO feature_suggestions (user_id, title, description, created_at) VALUES (:u, :t, :d, :c) "
           "RETURNING id",
        soci::use(user), soci::use(*title), soci::use(*description), soci::use(now), soci::into(id);
    // Read back on the same session within the same write, where the new row is already visible
    // under its id.
    return *records::suggestion(sql, uid, id);
  });
  return jsonResponse(200, json::object{{"result", true}, {"data", std::move(created)}});
}

// Toggles the asking user's vote and answers the new count.
Response vote(App& app, RouteContext& ctx)
{
  const auto uid = app.authenticate(ctx.request);
  FieldReader f(app.parseBody(ctx.request));
  const auto id = f.integer("feature_suggestion_id", true);
  f.finish();
  // Declared outside the callback, which fills them by reference, so that the answer is built once
  // the write has returned.
  long long count = 0;
  bool voted = false;
  app.db().write([&](soci::session& sql) {
    long long sid = *id, user = uid, exists = 0, mine = 0;
    // Locking the suggestion makes two votes of one user take turns: both
    // would otherwise see "not voted yet" and insert the same vote twice.
    sql << std::string("SELECT COUNT(*) FROM (SELECT id FROM feature_suggestions WHERE id = :s") +
               app.db().forUpdate() + ") AS locked",
        soci::into(exists), soci::use(sid);
    // Thrown from inside the callback, before any vote has been touched.
    if (exists == 0)
      throw HttpError(404, "This suggestion does not exist.");
    sql << "SELECT COUNT(*) FROM feature_votes WHERE suggestion_id = :s AND user_id = :u", soci::into(mine),
        soci::use(sid), soci::use(user);
    if (mine > 0)
      sql << "DELETE FROM feature_votes WHERE suggestion_id = :s AND user_id = :u", soci::use(sid), soci::use(user);
    else
      sql << "INSERT INTO feature_votes (suggestion_id, user_id) VALUES (:s, :u)", soci::use(sid), soci::use(user);
    // `mine` was counted before the change: 0 means the vote was just added, 1 that it was just
    // taken back.
    voted = mine == 0;
    sql << "SELECT COUNT(*) FROM feature_votes WHERE suggestion_id = :s", soci::into(count), soci::use(sid);
  });
  return jsonResponse(200, json::object{{"feature_vote_count", count}, {"isVoted", voted}, {"result", true}});
}

} // namespace

void registerSuggestionRoutes(Router& r, App& app)
{
  // The handlers take the app and the context, while the router passes a context alone; the binder
  // supplies the app.
  auto bind = binder(app);
  r.add("GET", "/feature-suggestion/list", bind(list));
  r.add("POST", "/feature-suggestion/create", bind(create));
  r.add("POST", "/feature-suggestion/vote", bind(vote));
}

} // namespace brivane
