#pragma once

#include "app.hpp"
#include "api/json_util.hpp"
#include "api/quotas.hpp"
#include "db/accounts.hpp"
#include "db/database.hpp"

#include <boost/json/object.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace brivane {

// A nullable SQL parameter made from an optional value.
template <class T>
Nullable<T> param(const std::optional<T>& v)
{
  Nullable<T> n;
  if (v)
    n.set(*v);
  return n;
}

// Binds every registration function's handlers to the one App.
inline auto binder(App& app)
{
  return [&app](Response (*fn)(App&, RouteContext&)) {
    return [&app, fn](RouteContext& ctx) { return fn(app, ctx); };
  };
}

// The signed-in user as the client reads it; 401 when the account was
// deleted after the request's token was accepted.
inline boost::json::object signedInUser(soci::session& sql, std::int64_t userId)
{
  std::optional<boost::json::object> user = db::accounts::user(sql, userId);
  if (!user)
    throw HttpError(401, Text(Msg::SignInAgain));
  return std::move(*user);
}

// The repository of one kind of record the user owns (clients, projects,
// transactions, logs), as the shared handlers below use it.
template <class Fields>
struct RecordStore {
  using Id = std::int64_t;
  RecordKind kind;
  bool (*owns)(soci::session&, Id userId, Id id);
  Id (*save)(soci::session&, Id userId, std::optional<Id> id, const Fields&);
  std::optional<boost::json::object> (*find)(soci::session&, Id userId, Id id);
  bool (*remove)(soci::session&, Id userId, Id id);
};

// GET of one record by the id in the path; 404 for another user's record.
template <class Fields>
Response getRecord(App& app, RouteContext& ctx, const RecordStore<Fields>& store)
{
  const auto uid = app.authenticate(ctx);
  const auto id = pathId(ctx.params.at(0));
  auto record = app.db().read([&](soci::session& sql) { return store.find(sql, uid, id); });
  if (!record)
    throw notFound();
  return jsonResponse(200, boost::json::object{{"data", std::move(*record)}});
}

// Creates (no `id`) or changes the user's record and answers it as stored,
// within the account's quota: texts(quota) checks the record's texts,
// references(sql) the records it names (after the record itself was found).
template <class Fields, class Texts, class References>
boost::json::object saveRecord(App& app, const RecordStore<Fields>& store, std::int64_t uid,
                               std::optional<std::int64_t> id, const Fields& in, Texts&& texts,
                               References&& references)
{
  return app.writeRecords(uid, [&](soci::session& sql) {
    AccountQuota quota = app.quota(sql, uid);
    if (!id)
      quota.requireRoomFor(store.kind);
    texts(quota);
    const std::int64_t before = id ? quota.bytesOf(store.kind, *id) : 0;
    if (id && !store.owns(sql, uid, *id))
      throw notFound();
    references(sql);
    const std::int64_t stored = store.save(sql, uid, id, in);
    quota.requireStorage(quota.bytesOf(store.kind, stored) - before);
    return *store.find(sql, uid, stored);
  });
}

// The removal of one record by the id in the path (the client sends the whole
// record; only the path counts), answered with `deleted`.
template <class Fields>
Response removeRecord(App& app, RouteContext& ctx, const RecordStore<Fields>& store, Msg deleted)
{
  const auto uid = app.authenticate(ctx);
  const auto id = pathId(ctx.params.at(0));
  (void)app.parseBody(ctx.request);
  app.writeRecords(uid, [&](soci::session& sql) {
    if (!store.remove(sql, uid, id))
      throw notFound();
  });
  return jsonResponse(200, boost::json::object{{"result", true}, {"message", say(deleted, ctx.language)}});
}

} // namespace brivane
