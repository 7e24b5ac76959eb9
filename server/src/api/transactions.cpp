// Money transactions of the signed-in user.
#include "api/record_helpers.hpp"
#include "api/validation.hpp"
#include "db/projects.hpp"
#include "db/reference.hpp"
#include "db/transactions.hpp"

namespace brivane {
namespace json = boost::json;

namespace {

using Fields = db::transactions::Fields;
// The kind does more than label the store: it selects the table revisions are read from, the quota
// that is counted, and what an Idempotency-Key is remembered as having created.
const RecordStore<Fields> kStore{RecordKind::Transaction, db::transactions::owns, db::transactions::save,
                                 db::transactions::find, db::transactions::remove};

Fields readTransaction(const json::object& body)
{
  FieldReader f(body);
  Fields in;
  // The sign carries the direction: below 0 is an outcome, else an income.
  in.price = param(f.number(field::amount, true));
  // Negative zero compares equal to 0, so this test catches it, and the assignment replaces it
  // with a plain zero, which counts as an income.
  if (!in.price.isNull() && in.price.value == 0)
    in.price.value = 0; // never store -0
  // save looks up this id without testing it for null, unlike the project's, so the field is read
  // as required.
  if (auto c = f.integer(field::currencyId, true))
    in.currencyId.set(*c);
  // A transaction may stand without a project; the null id then skips the ownership check in save.
  if (auto p = f.integer(field::project))
    in.projectId.set(*p);
  in.status = param(f.oneOf(field::status, {&choice::pending, &choice::paid, &choice::canceled}, true));
  in.date = param(f.day(field::date, true));
  in.name = param(f.text(field::transactionName, 200));
  f.finish();
  return in;
}

// The second callable checks the records the transaction names. It runs after the transaction
// itself was found and its revision accepted, but before the store writes, so a throw there leaves
// nothing saved.
StoredRecord save(App& app, std::int64_t uid, std::optional<std::int64_t> id, const Fields& in,
                  const WriteGuard& guard)
{
  return saveRecord(
      app, kStore, uid, id, in, guard,
      [&](const AccountQuota& q) { q.requireFits(field::transactionName, in.name, false); },
      [&](soci::session& sql) {
        // Both references are checked before throwing, so a request with an unknown currency and a
        // foreign project gets both messages in one 422.
        std::vector<Text> errors;
        // Currencies are shared by all accounts, so this look-up takes no uid, while the project
        // must belong to the user.
        if (!db::reference::currencyExists(sql, in.currencyId.value))
          errors.emplace_back(Msg::UnknownCurrency);
        if (!in.projectId.isNull() && !db::projects::owns(sql, uid, in.projectId.value))
          errors.emplace_back(Msg::UnknownProject);
        if (!errors.empty())
          throw HttpError(422, std::move(errors));
      });
}

Response list(App& app, RouteContext& ctx)
{
  return app.listAnswer(ctx, ListCache::Kind::Transactions, db::transactions::listBody);
}

Response get(App& app, RouteContext& ctx) { return getRecord(app, ctx, kStore); }

Response create(App& app, RouteContext& ctx)
{
  return createRecord(app, ctx, kStore, 200, readTransaction, save);
}

Response update(App& app, RouteContext& ctx) { return updateRecord(app, ctx, readTransaction, save); }

// As for every record removed this way, If-Match is checked in the same write as the deletion, so
// no other change can slip in between.
Response remove(App& app, RouteContext& ctx) { return removeRecord(app, ctx, kStore, Msg::TransactionDeleted); }

} // namespace

void registerTransactionRoutes(Router& r, App& app)
{
  // The bound handlers keep a reference to app, which must therefore outlive the router's use of
  // them.
  auto bind = binder(app);
  r.add(Method::Get, "/transactions", bind(list));
  r.add(Method::Get, "/transactions/{}", bind(get));
  r.add(Method::Post, "/transactions", bind(create));
  r.add(Method::Put, "/transactions/{}", bind(update));
  r.add(Method::Delete, "/transactions/{}", bind(remove));
}

} // namespace brivane
