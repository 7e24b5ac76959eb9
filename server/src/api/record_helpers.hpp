#pragma once

#include "app.hpp"
#include "api/json_util.hpp"
#include "api/quotas.hpp"
#include "db/accounts.hpp"
#include "db/database.hpp"
#include "db/owned_rows.hpp"
#include "db/sync.hpp"
#include "api/sync_headers.hpp"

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

  [[nodiscard]] std::optional<std::int64_t> revisionOf(soci::session& sql, Id userId, Id id) const
  {
    return db::revisionOf(sql, db::quotas::tableOf(kind), userId, id);
  }
};

// A record as stored, with the revision of the write that made it so.
struct StoredRecord {
  boost::json::object record;
  std::int64_t revision = 0;
};

// {"data": record} with its revision in ETag.
[[nodiscard]] inline Response recordAnswer(unsigned status, StoredRecord stored)
{
  Response r = jsonResponse(status, boost::json::object{{"data", std::move(stored.record)}});
  setRevision(r, stored.revision);
  return r;
}

// The user's record `id` as stored now; nothing when there is none. The
// revision is read first: a write committing in between makes the record
// newer than its ETag, so a change based on it is refused as a conflict
// rather than accepted over a version its sender never saw.
template <class Fields>
std::optional<StoredRecord> storedRecord(soci::session& sql, const RecordStore<Fields>& store, std::int64_t uid,
                                         std::int64_t id)
{
  const std::optional<std::int64_t> revision = store.revisionOf(sql, uid, id);
  if (!revision)
    return std::nullopt;
  std::optional<boost::json::object> record = store.find(sql, uid, id);
  if (!record)
    return std::nullopt;
  return StoredRecord{std::move(*record), *revision};
}

// Inside a write of record `id`: 412 with the record as stored when its
// revision is not one `expected` admits; 404 when there is no such record.
template <class Fields>
void requireRevision(soci::session& sql, const RecordStore<Fields>& store, std::int64_t uid, std::int64_t id,
                     const std::optional<ExpectedRevision>& expected)
{
  if (!expected)
    return;
  std::optional<StoredRecord> now = storedRecord(sql, store, uid, id);
  if (!now)
    throw notFound();
  if (expected->admits(now->revision))
    return;
  const std::int64_t sent = expected->revisions.empty() ? 0 : expected->revisions.front();
  HttpError stale(412, std::vector<Text>{Text(Msg::RecordChanged, {sent, now->revision})});
  setRevision(stale, now->revision);
  stale.data = std::move(now->record);
  throw stale;
}

// What a write asks of the stored state besides its fields.
struct WriteGuard {
  const Request& request;
  std::optional<std::string> idempotencyKey;    // a creation: the client's id for it
  std::optional<ExpectedRevision> expected;     // a change: the revision its sender saw
};

// Thrown inside a creating write that finds its key already used: the
// transaction is rolled back and the request answered as a repeat.
struct AlreadyCreated {};

// GET of one record by the id in the path; 404 for another user's record.
template <class Fields>
Response getRecord(App& app, RouteContext& ctx, const RecordStore<Fields>& store)
{
  const auto uid = app.authenticate(ctx);
  const auto id = pathId(ctx.params.at(0));
  std::optional<StoredRecord> stored =
      app.db().read([&](soci::session& sql) { return storedRecord(sql, store, uid, id); });
  if (!stored)
    throw notFound();
  return recordAnswer(200, std::move(*stored));
}

// Creates (no `id`) or changes the user's record and answers it as stored,
// within the account's quota: texts(quota) checks the record's texts,
// references(sql) the records it names (after the record itself was found).
template <class Fields, class Texts, class References>
StoredRecord saveRecord(App& app, const RecordStore<Fields>& store, std::int64_t uid, std::optional<std::int64_t> id,
                        const Fields& in, const WriteGuard& guard, Texts&& texts, References&& references)
{
  return app.writeRecords(uid, [&](soci::session& sql) {
    if (guard.idempotencyKey) {
      // Made meanwhile by another request with the same key (on this
      // instance or another): the writes of one user take turns, so this
      // sees it once that request has committed.
      if (db::sync::created(sql, uid, *guard.idempotencyKey))
        throw AlreadyCreated{};
      app.step("creation-checked", guard.request);
    }
    AccountQuota quota = app.quota(sql, uid);
    if (!id)
      quota.requireRoomFor(store.kind);
    texts(quota);
    const std::int64_t before = id ? quota.bytesOf(store.kind, *id) : 0;
    if (id && !store.owns(sql, uid, *id))
      throw notFound();
    if (id)
      requireRevision(sql, store, uid, *id, guard.expected);
    references(sql);
    const std::int64_t stored = store.save(sql, uid, id, in);
    quota.requireStorage(quota.bytesOf(store.kind, stored) - before);
    if (guard.idempotencyKey)
      db::sync::rememberCreation(sql, uid, *guard.idempotencyKey, {store.kind, stored}, unixNow());
    return *storedRecord(sql, store, uid, stored);
  });
}

// The answer to a creation whose key is known: the record it made as it is
// now, with the status of the first answer; 410 when that record has been
// deleted, 422 when the key made a record of another kind. Nothing when the
// key is new.
template <class Fields>
std::optional<Response> repeatedCreation(App& app, const RecordStore<Fields>& store, std::int64_t uid,
                                         const std::string& key, unsigned status)
{
  return app.db().read([&](soci::session& sql) -> std::optional<Response> {
    const std::optional<db::sync::Creation> creation = db::sync::created(sql, uid, key);
    if (!creation)
      return std::nullopt;
    if (creation->kind != store.kind)
      throw HttpError(422, std::vector<Text>{Text(Msg::KeyUsedForOtherKind)});
    std::optional<StoredRecord> stored = storedRecord(sql, store, uid, creation->recordId);
    if (!stored)
      throw HttpError(410, Text(Msg::CreatedRecordDeleted));
    return recordAnswer(status, std::move(*stored));
  });
}

// POST of a new record, answered `status` with the record as stored. With an
// Idempotency-Key the creation happens once however often it is sent: a
// repeat (an answer lost on the way, a queue replayed) answers the record
// the first one made, and of two requests with one key racing, on one
// instance or two, one creates and the other answers its record.
template <class Fields, class Save>
Response createRecord(App& app, RouteContext& ctx, const RecordStore<Fields>& store, unsigned status,
                      Fields (*read)(const boost::json::object&), Save&& save)
{
  const auto uid = app.authenticate(ctx);
  const std::optional<std::string> key = idempotencyKey(ctx.request);
  if (key) {
    if (std::optional<Response> repeat = repeatedCreation(app, store, uid, *key, status))
      return std::move(*repeat);
    app.step("creation-unknown", ctx.request);
  }
  const Fields in = read(app.parseBody(ctx.request)); // "id" (the client's placeholder) is ignored
  try {
    return recordAnswer(status, save(app, uid, std::nullopt, in, WriteGuard{ctx.request, key, std::nullopt}));
  } catch (const AlreadyCreated&) {
  } catch (const soci::soci_error& e) {
    // The key's row went in on another connection between our look-up and
    // our insert; the unique key refused the second one.
    if (!key || classifyDbFailure(e) != DbFailure::UniqueViolation)
      throw;
  }
  if (std::optional<Response> repeat = repeatedCreation(app, store, uid, *key, status))
    return std::move(*repeat);
  throw HttpError(409, Text(Msg::AlreadyExists));
}

// PUT of the whole record by the id in the path. With If-Match, only over
// the revision its sender saw (412 with the record as it is now otherwise).
template <class Fields, class Save>
Response updateRecord(App& app, RouteContext& ctx, Fields (*read)(const boost::json::object&), Save&& save)
{
  const auto uid = app.authenticate(ctx);
  const auto id = pathId(ctx.params.at(0));
  std::optional<ExpectedRevision> expected = expectedRevision(ctx.request);
  const Fields in = read(app.parseBody(ctx.request));
  return recordAnswer(200, save(app, uid, id, in, WriteGuard{ctx.request, std::nullopt, std::move(expected)}));
}

// The removal of one record by the id in the path (the client sends the whole
// record; only the path counts), answered with `deleted`. With If-Match, only
// of the revision its sender saw.
template <class Fields>
Response removeRecord(App& app, RouteContext& ctx, const RecordStore<Fields>& store, Msg deleted)
{
  const auto uid = app.authenticate(ctx);
  const auto id = pathId(ctx.params.at(0));
  const std::optional<ExpectedRevision> expected = expectedRevision(ctx.request);
  (void)app.parseBody(ctx.request);
  app.writeRecords(uid, [&](soci::session& sql) {
    requireRevision(sql, store, uid, id, expected);
    if (!store.remove(sql, uid, id))
      throw notFound();
  });
  return jsonResponse(200, boost::json::object{{"result", true}, {"message", say(deleted, ctx.language)}});
}

} // namespace brivane
