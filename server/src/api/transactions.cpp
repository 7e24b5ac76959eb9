// Money transactions of the signed-in user.
#include "api/json_util.hpp"
#include "api/record_helpers.hpp"
#include "db/records.hpp"
#include "api/validation.hpp"

namespace brivane {
namespace json = boost::json;

namespace {

struct TransactionInput {
  Nullable<long long> projectId, currencyId;
  Nullable<std::string> name, status, date;
  Nullable<double> price;
};

TransactionInput readTransaction(const json::object& body)
{
  FieldReader f(body);
  TransactionInput in;
  // The sign carries the direction: below 0 is an outcome, else an income.
  in.price = param(f.number(field::amount, true));
  if (!in.price.isNull() && in.price.value == 0)
    in.price.value = 0; // never store -0
  if (auto c = f.integer(field::currencyId, true))
    in.currencyId.set(*c);
  if (auto p = f.integer(field::project))
    in.projectId.set(*p);
  in.status = param(f.oneOf(field::status, {&choice::pending, &choice::paid, &choice::canceled}, true));
  in.date = param(f.day(field::date, true));
  in.name = param(f.text(field::transactionName, 200));
  f.finish();
  return in;
}

void checkReferences(soci::session& sql, std::int64_t uid, const TransactionInput& in)
{
  std::vector<Text> errors;
  if (!records::currencyExists(sql, in.currencyId.value))
    errors.emplace_back(Msg::UnknownCurrency);
  if (!in.projectId.isNull() && !records::ownsProject(sql, uid, in.projectId.value))
    errors.emplace_back(Msg::UnknownProject);
  if (!errors.empty())
    throw HttpError(422, std::move(errors));
}

// The account's quota for the texts of the record.
void checkTexts(const AccountQuota& q, const TransactionInput& in)
{
  q.requireFits(field::transactionName, in.name, false);
}

Response list(App& app, RouteContext& ctx)
{
  return app.listAnswer(ctx, ListCache::Kind::Transactions, records::transactionsBody);
}

Response get(App& app, RouteContext& ctx)
{
  const auto uid = app.authenticate(ctx);
  const auto id = pathId(ctx.params.at(0));
  auto t = app.db().read([&](soci::session& sql) { return records::transaction(sql, uid, id); });
  if (!t)
    throw notFound();
  return jsonResponse(200, json::object{{"data", std::move(*t)}});
}

Response create(App& app, RouteContext& ctx)
{
  const auto uid = app.authenticate(ctx);
  TransactionInput in = readTransaction(app.parseBody(ctx.request));
  json::object t = app.writeRecords(uid, [&](soci::session& sql) {
    AccountQuota quota = app.quota(sql, uid);
    quota.requireRoomFor(RecordKind::Transaction);
    checkTexts(quota, in);
    checkReferences(sql, uid, in);
    long long id = 0, user = uid;
    sql << "INSERT INTO transactions (user_id, project_id, currency_id, name, price, status, date) "
           "VALUES (:u, :p, :c, :n, :pr, :st, :d) RETURNING id",
        soci::use(user), soci::use(in.projectId.value, in.projectId.ind),
        soci::use(in.currencyId.value, in.currencyId.ind), soci::use(in.name.value, in.name.ind),
        soci::use(in.price.value, in.price.ind), soci::use(in.status.value, in.status.ind),
        soci::use(in.date.value, in.date.ind), soci::into(id);
    quota.requireStorage(quota.bytesOf(RecordKind::Transaction, id));
    return *records::transaction(sql, uid, id);
  });
  return jsonResponse(200, json::object{{"data", std::move(t)}});
}

Response update(App& app, RouteContext& ctx)
{
  const auto uid = app.authenticate(ctx);
  const auto id = pathId(ctx.params.at(0));
  TransactionInput in = readTransaction(app.parseBody(ctx.request));
  json::object t = app.writeRecords(uid, [&](soci::session& sql) {
    AccountQuota quota = app.quota(sql, uid);
    checkTexts(quota, in);
    const std::int64_t before = quota.bytesOf(RecordKind::Transaction, id);
    long long tid = id, user = uid, n = 0;
    sql << "SELECT COUNT(*) FROM transactions WHERE id = :id AND user_id = :u", soci::into(n), soci::use(tid),
        soci::use(user);
    if (n == 0)
      throw notFound();
    checkReferences(sql, uid, in);
    sql << "UPDATE transactions SET project_id = :p, currency_id = :c, name = :n, price = :pr, status = :st, "
           "date = :d WHERE id = :id AND user_id = :u",
        soci::use(in.projectId.value, in.projectId.ind), soci::use(in.currencyId.value, in.currencyId.ind),
        soci::use(in.name.value, in.name.ind), soci::use(in.price.value, in.price.ind),
        soci::use(in.status.value, in.status.ind), soci::use(in.date.value, in.date.ind), soci::use(tid),
        soci::use(user);
    quota.requireStorage(quota.bytesOf(RecordKind::Transaction, id) - before);
    return *records::transaction(sql, uid, id);
  });
  return jsonResponse(200, json::object{{"data", std::move(t)}});
}

Response remove(App& app, RouteContext& ctx)
{
  const auto uid = app.authenticate(ctx);
  const auto id = pathId(ctx.params.at(0));
  (void)app.parseBody(ctx.request);
  app.writeRecords(uid, [&](soci::session& sql) {
    long long tid = id, user = uid, n = 0;
    sql << "SELECT COUNT(*) FROM transactions WHERE id = :id AND user_id = :u", soci::into(n), soci::use(tid),
        soci::use(user);
    if (n == 0)
      throw notFound();
    AccountQuota::released(
        sql, uid, AccountQuota::bytesWhere(sql, app.db().dialect(), RecordKind::Transaction, uid, "id = :id", id));
    sql << "DELETE FROM transactions WHERE id = :id AND user_id = :u", soci::use(tid), soci::use(user);
  });
  return jsonResponse(200, json::object{{"result", true}, {"message", say(Msg::TransactionDeleted, ctx.language)}});
}

} // namespace

void registerTransactionRoutes(Router& r, App& app)
{
  auto bind = binder(app);
  r.add("GET", "/transactions", bind(list));
  r.add("GET", "/transactions/{}", bind(get));
  r.add("POST", "/transactions", bind(create));
  r.add("PUT", "/transactions/{}", bind(update));
  r.add("DELETE", "/transactions/{}", bind(remove));
}

} // namespace brivane
