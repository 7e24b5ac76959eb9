/*
 * Reads and writes one user's transactions and renders them as JSON. The single read, the array
 * list and the changes feed share TransactionRow, a join that brings currency and project along.
 * listBody takes a shorter way: it renders currencies and projects first, then pastes those texts
 * into each transaction through TransactionView. Both ways must produce the same text, so a change
 * to one write method belongs in the other too. Deleting a row also settles its quota and leaves a
 * tombstone, in that order, before the row goes.
 */
#include "db/transactions.hpp"

#include "db/json_text.hpp"
#include "db/owned_rows.hpp"
#include "db/project_row.hpp"
#include "db/quotas.hpp"
#include "db/reference.hpp"
#include "db/sync.hpp"

#include <soci/sqlite3/soci-sqlite3.h>
#include <sqlite3.h>

#include <unordered_map>

namespace brivane::db::transactions {
namespace json = boost::json;
using namespace json_text;

namespace {

struct TransactionRow {
  Nullable<long long> id, projectId;
  Nullable<std::string> name, status, date;
  Nullable<double> price;
  reference::CurrencyRow currency;
  ProjectRow project;
  // Ends inside the WHERE clause so that callers can append " AND ..." or an ORDER BY. The inner
  // join drops a transaction without a matching currency; the left joins keep one without a
  // project.
  static constexpr const char* query =
      "SELECT t.id, t.name, t.price, t.status, t.date, t.project_id, cu.id, cu.name, cu.code, cu.symbols, "
      "p.id, p.name, p.client_id, cl.name, p.start_date, p.end_date, p.hourly_rate, p.total_budget, p.currency, "
      "p.currency_symbol, p.private_note, p.status "
      "FROM transactions t JOIN currencies cu ON cu.id = t.currency_id "
      "LEFT JOIN projects p ON p.id = t.project_id LEFT JOIN clients cl ON cl.id = p.client_id "
      "WHERE t.user_id = :u";
  // Targets bind by position, in the order of the SELECT: six columns of the transaction, four of
  // the currency, twelve of the project. A column added to the query needs its target at the same
  // place.
  void bind(soci::statement& st)
  {
    into(st, id);
    into(st, name);
    into(st, price);
    into(st, status);
    into(st, date);
    into(st, projectId);
    currency.bind(st);
    project.bind(st);
  }
  void write(std::string& out) const
  {
    // The type follows from the sign alone: -12.5 is "outcome", while 0 and a NULL price both come
    // out as "income".
    const double p = price.isNull() ? 0.0 : price.value;
    out += '{';
    integer(out, "id", id);
    text(out, "name", name);
    amount(out, "price", price);
    key(out, "currency");
    currency.write(out);
    key(out, "type");
    out += p >= 0 ? "\"income\"" : "\"outcome\"";
    text(out, "status", status);
    text(out, "date", date);
    integer(out, "project_id", projectId);
    key(out, "project");
    project.write(out);
    out += '}';
  }
};

// A transaction's own columns, for the list: its currency and project are
// written from texts made once per list (a user's thousand transactions
// name a handful of each), which spares the joins and most column reads.
struct TransactionListRow {
  Nullable<long long> id, projectId, currencyId;
  Nullable<std::string> name, status, date;
  Nullable<double> price;
  // Follows the column order of kListQuery, not the order of the fields above.
  // forEachSqliteTransaction reads the same columns by number, so all three change together.
  void bind(soci::statement& st)
  {
    into(st, id);
    into(st, name);
    into(st, price);
    into(st, status);
    into(st, date);
    into(st, projectId);
    into(st, currencyId);
  }
};

// One transaction of the list, as views of its columns.
struct TransactionView {
  // The texts are borrowed: a view is good only as long as the row or the SQLite buffer it was
  // made from.
  std::optional<long long> id, projectId, currencyId;
  std::optional<std::string_view> name, status, date;
  Nullable<double> price;

  static std::optional<std::string_view> view(const Nullable<std::string>& v)
  {
    return v.isNull() ? std::nullopt : std::optional<std::string_view>(v.value);
  }
  static std::optional<long long> view(const Nullable<long long>& v)
  {
    return v.isNull() ? std::nullopt : std::optional<long long>(v.value);
  }
  explicit TransactionView(const TransactionListRow& r)
      : id(view(r.id)), projectId(view(r.projectId)), currencyId(view(r.currencyId)), name(view(r.name)),
        status(view(r.status)), date(view(r.date)), price(r.price)
  {
  }
  TransactionView() = default;

  // The same text as TransactionRow::write.
  void write(std::string& out, std::string_view currency, std::string_view project) const
  {
    const double p = price.isNull() ? 0.0 : price.value;
    out += '{';
    integer(out, "id", id);
    text(out, "name", name);
    amount(out, "price", price);
    key(out, "currency");
    // `currency` and `project` go in unescaped, so they must already be complete JSON values,
    // "null" included.
    out += currency;
    key(out, "type");
    out += p >= 0 ? "\"income\"" : "\"outcome\"";
    text(out, "status", status);
    text(out, "date", date);
    integer(out, "project_id", projectId);
    key(out, "project");
    out += project;
    out += '}';
  }
};

constexpr const char* kListQuery =
    "SELECT t.id, t.name, t.price, t.status, t.date, t.project_id, t.currency_id FROM transactions t "
    "WHERE t.user_id = :u ORDER BY t.date DESC, t.id DESC";

// The transaction rows straight from SQLite, each text column a view of
// SQLite's own buffer: no copy per column, as SOCI's std::string targets
// make. Each call of each(view) sees the row until the next step.
template <class Each>
void forEachSqliteTransaction(sqlite_api::sqlite3* db, long long userId, Each&& each)
{
  sqlite_api::sqlite3_stmt* st = nullptr;
  // SOCI's ":u" placeholder is SQLite's named parameter syntax as well.
  if (sqlite_api::sqlite3_prepare_v2(db, kListQuery, -1, &st, nullptr) != SQLITE_OK)
    throw soci::soci_error(std::string("sqlite3_prepare_v2: ") + sqlite_api::sqlite3_errmsg(db));
  // Finalizes the statement on every way out, also when `each` or the error check after the loop
  // throws.
  struct Finalize {
    sqlite_api::sqlite3_stmt* st;
    ~Finalize() { sqlite_api::sqlite3_finalize(st); }
  } finalize{st};
  sqlite_api::sqlite3_bind_int64(st, 1, userId);
  auto integerAt = [&](int c) -> std::optional<long long> {
    // SQLite reads a NULL column as 0, so without this test a transaction without a project would
    // seem to name project 0.
    if (sqlite_api::sqlite3_column_type(st, c) == SQLITE_NULL)
      return std::nullopt;
    return sqlite_api::sqlite3_column_int64(st, c);
  };
  auto textAt = [&](int c) -> std::optional<std::string_view> {
    if (sqlite_api::sqlite3_column_type(st, c) == SQLITE_NULL)
      return std::nullopt;
    // The text is fetched before its length, because fetching may convert the column and change
    // its byte count.
    const auto* text = reinterpret_cast<const char*>(sqlite_api::sqlite3_column_text(st, c));
    return std::string_view(text, static_cast<std::size_t>(sqlite_api::sqlite3_column_bytes(st, c)));
  };
  int rc;
  while ((rc = sqlite_api::sqlite3_step(st)) == SQLITE_ROW) {
    // A new view for each row, so that a price set for one row cannot carry over to a next row
    // whose price is NULL.
    TransactionView t;
    t.id = integerAt(0);
    t.name = textAt(1);
    if (sqlite_api::sqlite3_column_type(st, 2) != SQLITE_NULL)
      t.price.set(sqlite_api::sqlite3_column_double(st, 2));
    t.status = textAt(3);
    t.date = textAt(4);
    t.projectId = integerAt(5);
    t.currencyId = integerAt(6);
    each(t);
  }
  // The loop also ends on an error; without this check a list cut short would pass for a complete
  // one.
  if (rc != SQLITE_DONE)
    throw soci::soci_error(std::string("sqlite3_step: ") + sqlite_api::sqlite3_errmsg(db));
}

} // namespace

// The order is that of Fields::columns, which differs from the declaration order of the members.
// Each value goes with its indicator, so a null field is written as NULL.
void Fields::bind(soci::statement& st)
{
  st.exchange(soci::use(projectId.value, projectId.ind));
  st.exchange(soci::use(currencyId.value, currencyId.ind));
  st.exchange(soci::use(name.value, name.ind));
  st.exchange(soci::use(price.value, price.ind));
  st.exchange(soci::use(status.value, status.ind));
  st.exchange(soci::use(date.value, date.ind));
}

std::string listBody(soci::session& sql, Id userId)
{
  // Every currency and every project of the user as the text it is nested
  // as; a project of another user's (which no write lets a transaction name)
  // would still be read, as the joined single read does.
  std::unordered_map<long long, std::string> currencies, projects;
  reference::forEachCurrency(sql, [&](const reference::CurrencyRow& c) { c.write(currencies[c.id.value]); });
  forEachRow<ProjectRow>(
      sql, kProjectQuery, [&](const ProjectRow& p) { p.write(projects[p.id.value]); }, userId);
  // Gives the project's text, reading a project missing from the map once and keeping the result,
  // even when that is "null". The returned view stays valid as the map grows, since unordered_map
  // does not move its elements.
  auto projectText = [&](const std::optional<long long>& id) -> std::string_view {
    if (!id)
      return "null";
    auto it = projects.find(*id);
    if (it == projects.end()) {
      std::string text;
      forEachRow<ProjectRow>(
          sql, std::string("SELECT ") + ProjectRow::columns +
                   " FROM projects p LEFT JOIN clients cl ON cl.id = p.client_id WHERE p.id = :id",
          [&](const ProjectRow& p) { p.write(text); }, *id);
      it = projects.emplace(*id, text.empty() ? std::string("null") : std::move(text)).first;
    }
    return it->second;
  };

  std::string out;
  out.reserve(64 * 1024);
  out += "{\"data\":[";
  auto write = [&](const TransactionView& t) {
    const auto currency = t.currencyId ? currencies.find(*t.currencyId) : currencies.end();
    if (currency == currencies.end())
      return; // as the inner join with currencies would
    // Only the first transaction finds '[' at the end; after that the text ends in the '}' of the
    // one before. Skipped rows therefore leave no stray comma.
    if (out.back() != '[')
      out += ',';
    t.write(out, currency->second, projectText(t.projectId));
  };
  // The cast to the SQLite backend holds only under this name check; other databases go through
  // SOCI with the same query and the same write.
  if (sql.get_backend_name() == "sqlite3") {
    forEachSqliteTransaction(static_cast<soci::sqlite3_session_backend*>(sql.get_backend())->conn_, userId, write);
  } else {
    forEachRow<TransactionListRow>(
        sql, kListQuery, [&](const TransactionListRow& row) { write(TransactionView(row)); }, userId);
  }
  out += "]}";
  return out;
}

json::array list(soci::session& sql, Id userId)
{
  return fetch<TransactionRow>(sql, std::string(TransactionRow::query) + " ORDER BY t.date DESC, t.id DESC", userId);
}

std::optional<json::object> find(soci::session& sql, Id userId, Id id)
{
  return fetchOne<TransactionRow>(sql, std::string(TransactionRow::query) + " AND t.id = :id", userId, id);
}

void changed(soci::session& sql, Id userId, std::int64_t after, std::int64_t upTo, const ChangedRecord& each)
{
  // Built once, on the first call. The range leaves out `after` and includes `upTo`: (5, 8] gives
  // revisions 6, 7 and 8, so a next call starting at 8 neither repeats nor misses one. The id
  // settles the order within a revision.
  static const std::string query = withRevision(TransactionRow::query, "t") +
                                   " AND t.revision > :a AND t.revision <= :b ORDER BY t.revision, t.id";
  forEachChanged<TransactionRow>(sql, query, userId, after, upTo, each);
}

bool owns(soci::session& sql, Id userId, Id id) { return ownsRow(sql, Fields::table, userId, id); }

Id save(soci::session& sql, Id userId, std::optional<Id> id, const Fields& fields)
{
  return saveOwned(sql, userId, id, fields);
}

bool remove(soci::session& sql, Id userId, Id id)
{
  // Checked first, so that a foreign or unknown id releases no quota and leaves no tombstone.
  if (!owns(sql, userId, id))
    return false;
  // The size and the tombstone are both taken from the stored row, so these two steps must come
  // before deleteOwned.
  quotas::release(sql, userId, quotas::bytesOf(sql, quotas::RecordKind::Transaction, userId, id));
  sync::bury(sql, userId, quotas::RecordKind::Transaction, "id = :id", id, unixNow());
  deleteOwned(sql, Fields::table, userId, id);
  return true;
}

} // namespace brivane::db::transactions
