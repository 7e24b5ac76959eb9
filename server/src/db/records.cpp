/*
 * Reads clients, projects, transactions, logs, currencies and suggestions and turns them into
 * JSON. Each row type pairs a bind, which ties its fields to the selected columns by position,
 * with a write, which appends the row as JSON text. forEachRow runs a query over one reused row;
 * listBody joins the written texts into a response body, while fetch and fetchOne parse them into
 * values. The transaction list has its own path, which nests ready-made currency and project texts
 * and, on SQLite, reads columns without copying them.
 */
#include "db/records.hpp"

#include "db/database.hpp"
#include "http/http_types.hpp"
#include "api/json_util.hpp"

#include <boost/json/parse.hpp>
#include <soci/sqlite3/soci-sqlite3.h>
#include <sqlite3.h>

#include <charconv>
#include <optional>
#include <unordered_map>

#include <vector>

namespace brivane::records {
namespace json = boost::json;

namespace {

// Records are written straight as JSON text: a list of 1,000 transactions
// is one pass over the rows into one string, with no tree in between. The
// few callers that need a record as a value parse its text.
void escaped(std::string& out, std::string_view text)
{
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  // Start of the stretch not yet copied. Plain text is appended in whole stretches, so a string
  // with nothing to escape costs a single append.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Bytes from 0x80 up pass unchanged, which keeps UTF-8 sequences whole. The cast to unsigned
    // char matters: as a signed char they would be negative and be taken for control characters.
    if (c >= 0x20 && c != '"' && c != '\\')
      continue;
    out.append(text, run, i - run);
    run = i + 1;
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    case '\b': out += "\\b"; break;
    case '\f': out += "\\f"; break;
    default:
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  out.append(text, run, std::string_view::npos);
  out += '"';
}

// `"key":` preceded by a comma unless it is the object's first key.
void key(std::string& out, std::string_view k)
{
  // Looks at the last character written, so `out` must not be empty: the caller has to append the
  // opening brace before the first key.
  if (out.back() != '{')
    out += ',';
  out += '"';
  out += k;
  out += "\":";
}

void text(std::string& out, std::string_view k, const Nullable<std::string>& v)
{
  key(out, k);
  if (v.isNull())
    out += "null";
  else
    escaped(out, v.value);
}

void text(std::string& out, std::string_view k, const std::optional<std::string_view>& v)
{
  key(out, k);
  if (!v)
    out += "null";
  else
    escaped(out, *v);
}

void integer(std::string& out, std::string_view k, const std::optional<long long>& v)
{
  key(out, k);
  if (!v) {
    out += "null";
    return;
  }
  // The longest value, -9223372036854775808, has 20 characters, so the conversion always fits and
  // ec needs no check.
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *v);
  out.append(buf, end);
}

void integer(std::string& out, std::string_view k, const Nullable<long long>& v)
{
  key(out, k);
  if (v.isNull()) {
    out += "null";
    return;
  }
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v.value);
  out.append(buf, end);
}

// Amounts are decimal text ("45.5"), so a client never rounds them as floats.
void amount(std::string& out, std::string_view k, const Nullable<double>& v)
{
  key(out, k);
  if (v.isNull()) {
    out += "null";
    return;
  }
  char buf[64];
  out += '"';
  out += formatAmount(v.value, buf);
  out += '"';
}

// Goes through the row's own text, so a single record and the same record in a list cannot differ
// in their fields.
template <class Row>
json::value parsed(const Row& row)
{
  std::string text;
  row.write(text);
  return json::parse(text);
}

// SOCI keeps references to value and indicator and fills them at each fetch. Targets are matched
// to columns by the order of these calls, so every bind has to follow its SELECT list.
template <class T>
void into(soci::statement& st, Nullable<T>& col)
{
  st.exchange(soci::into(col.value, col.ind));
}

// Runs `query` with the given integer parameters (bound by position) and
// calls each(row) for every fetched row. The row's buffers are reused from
// one row to the next.
template <class Row, class Each, class... Params>
void forEachRow(soci::session& sql, const std::string& query, Each&& each, Params... params)
{
  // Lives until the loop ends because the statement writes into its fields. A callback that wants
  // to keep a row must copy it or write it out.
  Row row;
  // The parameters are copied here because SOCI holds references to them until execution. The
  // vector must not grow after the loop below has bound its elements.
  std::vector<long long> values{static_cast<long long>(params)...};
  soci::statement st(sql);
  row.bind(st);
  for (long long& v : values)
    st.exchange(soci::use(v));
  // SOCI's order for a statement built by hand: exchange all targets and parameters, then alloc,
  // prepare, define_and_bind and execute.
  st.alloc();
  st.prepare(query);
  st.define_and_bind();
  // With false, execute fetches nothing itself, so the first fetch() below delivers the first row
  // and none is skipped.
  st.execute(false);
  while (st.fetch())
    each(row);
}

template <class Row, class... Params>
json::array fetch(soci::session& sql, const std::string& query, Params... params)
{
  json::array out;
  // Each row is parsed into a value of its own before the next fetch overwrites the buffers.
  forEachRow<Row>(sql, query, [&](const Row& row) { out.push_back(parsed(row)); }, params...);
  return out;
}

template <class Row, class... Params>
std::optional<json::object> fetchOne(soci::session& sql, const std::string& query, Params... params)
{
  // Reads every match and keeps the first, so it is meant for queries narrowed to one id.
  json::array all = fetch<Row>(sql, query, params...);
  if (all.empty())
    return std::nullopt;
  return std::move(all.front().as_object());
}

// {"data": [rows]}, written row by row into one string.
template <class Row, class... Params>
std::string listBody(soci::session& sql, const std::string& query, Params... params)
{
  std::string out;
  out.reserve(64 * 1024);
  out += "{\"data\":[";
  forEachRow<Row>(
      sql, query,
      [&](const Row& row) {
        // The last character is '[' only before the first row, since a written row ends in '}' or
        // in null. This saves a separate flag for the comma.
        if (out.back() != '[')
          out += ',';
        row.write(out);
      },
      params...);
  out += "]}";
  return out;
}

struct ClientRow {
  Nullable<long long> id;
  Nullable<std::string> name, whatsapp, email, phone, twitter, linkedin, instagram, note;
  // Expects the table under the alias c. The list, bind and the fields must change together, as
  // nothing but position links them.
  static constexpr const char* columns =
      "c.id, c.name, c.whatsapp, c.email, c.phone, c.twitter, c.linkedin, c.instagram, c.private_note";
  void bind(soci::statement& st)
  {
    into(st, id);
    // The pointers stand in the order of the columns after c.id.
    for (auto* c : {&name, &whatsapp, &email, &phone, &twitter, &linkedin, &instagram, &note})
      into(st, *c);
  }
  void write(std::string& out) const
  {
    out += '{';
    integer(out, "id", id);
    text(out, "name", name);
    text(out, "whatsapp", whatsapp);
    text(out, "email", email);
    text(out, "phone", phone);
    text(out, "twitter", twitter);
    text(out, "linkedin", linkedin);
    text(out, "instagram", instagram);
    text(out, "private_note", note);
    out += '}';
  }
};

struct ProjectRow {
  Nullable<long long> id, clientId;
  Nullable<std::string> name, clientName, startDate, endDate, currency, currencySymbol, note, status;
  Nullable<double> hourlyRate, totalBudget;
  // Needs the aliases p for projects and cl for the joined client. Note that the order differs
  // from that of the fields: p.name comes before p.client_id, and bind follows the SELECT list.
  static constexpr const char* columns =
      "p.id, p.name, p.client_id, cl.name, p.start_date, p.end_date, p.hourly_rate, p.total_budget, p.currency, "
      "p.currency_symbol, p.private_note, p.status";
  void bind(soci::statement& st)
  {
    into(st, id);
    into(st, name);
    into(st, clientId);
    into(st, clientName);
    into(st, startDate);
    into(st, endDate);
    into(st, hourlyRate);
    into(st, totalBudget);
    into(st, currency);
    into(st, currencySymbol);
    into(st, note);
    into(st, status);
  }
  // null for the missing project of a transaction (the LEFT JOIN found none).
  void write(std::string& out) const
  {
    if (id.isNull()) {
      out += "null";
      return;
    }
    out += '{';
    integer(out, "id", id);
    text(out, "name", name);
    integer(out, "client_id", clientId);
    text(out, "client_name", clientName);
    text(out, "start_date", startDate);
    text(out, "end_date", endDate);
    amount(out, "hourly_rate", hourlyRate);
    amount(out, "total_budget", totalBudget);
    text(out, "currency", currency);
    text(out, "currency_symbol", currencySymbol);
    text(out, "private_note", note);
    text(out, "status", status);
    out += '}';
  }
};

struct CurrencyRow {
  Nullable<long long> id;
  Nullable<std::string> name, code, symbols;
  void bind(soci::statement& st)
  {
    into(st, id);
    into(st, name);
    into(st, code);
    into(st, symbols);
  }
  void write(std::string& out) const
  {
    out += '{';
    integer(out, "id", id);
    text(out, "name", name);
    text(out, "code", code);
    text(out, "symbols", symbols);
    out += '}';
  }
};

struct TransactionRow {
  Nullable<long long> id, projectId;
  Nullable<std::string> name, status, date;
  Nullable<double> price;
  CurrencyRow currency;
  ProjectRow project;
  // Six columns of the transaction, four of the currency and twelve of the project, in the order
  // the nested binds take them. The inner join drops a transaction whose currency is missing; the
  // left joins keep one without a project.
  static constexpr const char* query =
      "SELECT t.id, t.name, t.price, t.status, t.date, t.project_id, cu.id, cu.name, cu.code, cu.symbols, "
      "p.id, p.name, p.client_id, cl.name, p.start_date, p.end_date, p.hourly_rate, p.total_budget, p.currency, "
      "p.currency_symbol, p.private_note, p.status "
      "FROM transactions t JOIN currencies cu ON cu.id = t.currency_id "
      "LEFT JOIN projects p ON p.id = t.project_id LEFT JOIN clients cl ON cl.id = p.client_id "
      "WHERE t.user_id = :u";
  void bind(soci::statement& st)
  {
    into(st, id);
    into(st, name);
    into(st, price);
    into(st, status);
    into(st, date);
    into(st, projectId);
    // The nested rows take the next targets in turn, so these two calls must stay last and in this
    // order.
    currency.bind(st);
    project.bind(st);
  }
  void write(std::string& out) const
  {
    // The type comes from the sign of the price: -45.5 is an outcome, while zero and NULL count as
    // income. A NULL price is still written as null.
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
  // The ids are read so that the list can look up the nested texts. The order is that of
  // kTransactionListQuery.
  Nullable<long long> id, projectId, currencyId;
  Nullable<std::string> name, status, date;
  Nullable<double> price;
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
  // Holds no text itself: the views point into a TransactionListRow or into SQLite's buffers and
  // are valid only until the next row is read.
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

// Used by both readers. One binds these columns in order and the other reads them by the numbers 0
// to 6, so a change here has to be made in both. The id settles the order of transactions with the
// same date.
constexpr const char* kTransactionListQuery =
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
  if (sqlite_api::sqlite3_prepare_v2(db, kTransactionListQuery, -1, &st, nullptr) != SQLITE_OK)
    throw soci::soci_error(std::string("sqlite3_prepare_v2: ") + sqlite_api::sqlite3_errmsg(db));
  // Frees the statement on every way out, including an exception thrown by `each` or by a failed
  // step.
  struct Finalize {
    sqlite_api::sqlite3_stmt* st;
    ~Finalize() { sqlite_api::sqlite3_finalize(st); }
  } finalize{st};
  // SQLite numbers parameters from 1, while the columns below are counted from 0.
  sqlite_api::sqlite3_bind_int64(st, 1, userId);
  auto integerAt = [&](int c) -> std::optional<long long> {
    if (sqlite_api::sqlite3_column_type(st, c) == SQLITE_NULL)
      return std::nullopt;
    return sqlite_api::sqlite3_column_int64(st, c);
  };
  auto textAt = [&](int c) -> std::optional<std::string_view> {
    // Asked before the text is fetched, because SQLite leaves the type undefined once a conversion
    // has taken place.
    if (sqlite_api::sqlite3_column_type(st, c) == SQLITE_NULL)
      return std::nullopt;
    // Text first, then the byte count: sqlite3_column_text may convert the value, and
    // sqlite3_column_bytes then gives the size of the UTF-8 form. The explicit length also keeps
    // text with a zero byte inside whole.
    const auto* text = reinterpret_cast<const char*>(sqlite_api::sqlite3_column_text(st, c));
    return std::string_view(text, static_cast<std::size_t>(sqlite_api::sqlite3_column_bytes(st, c)));
  };
  int rc;
  while ((rc = sqlite_api::sqlite3_step(st)) == SQLITE_ROW) {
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
  // The loop also ends on an error such as a busy database. Without this check, a list cut short
  // would look complete.
  if (rc != SQLITE_DONE)
    throw soci::soci_error(std::string("sqlite3_step: ") + sqlite_api::sqlite3_errmsg(db));
}

struct LogRow {
  Nullable<long long> id, projectId, second;
  Nullable<std::string> date, title;
  void bind(soci::statement& st)
  {
    into(st, id);
    into(st, projectId);
    into(st, second);
    into(st, date);
    into(st, title);
  }
  void write(std::string& out) const
  {
    out += '{';
    integer(out, "id", id);
    integer(out, "project_id", projectId);
    integer(out, "second", second);
    text(out, "date", date);
    text(out, "title", title);
    out += '}';
  }
};

// Both suggestion queries must select these seven columns in bind's order. `voted` is a number
// from SQL; anything above 0 becomes true in the JSON.
struct SuggestionRow {
  Nullable<long long> id, authorId, count, voted;
  Nullable<std::string> title, description, authorEmail;
  void bind(soci::statement& st)
  {
    into(st, id);
    into(st, title);
    into(st, description);
    into(st, authorId);
    into(st, authorEmail);
    into(st, count);
    into(st, voted);
  }
  void write(std::string& out) const
  {
    // Only the masked address is written. It stays null when there is no address or maskEmail
    // cannot mask it, so the full one does not get out that way.
    Nullable<std::string> masked;
    if (!authorEmail.isNull())
      if (auto m = maskEmail(authorEmail.value))
        masked.set(*m);
    out += '{';
    integer(out, "id", id);
    key(out, "user");
    out += '{';
    integer(out, "id", authorId);
    key(out, "name");
    out += "null";
    text(out, "email", masked);
    key(out, "language");
    out += "null";
    out += '}';
    text(out, "title", title);
    text(out, "description", description);
    integer(out, "count", count);
    key(out, "isVoted");
    out += !voted.isNull() && voted.value > 0 ? "true" : "false";
    out += '}';
  }
};

// Ends in its WHERE clause so that callers can append " AND ..." or an ORDER BY. :u comes first in
// the text, so the user's id has to be the first parameter passed.
const std::string kProjectQuery = std::string("SELECT ") + ProjectRow::columns +
                                  " FROM projects p LEFT JOIN clients cl ON cl.id = p.client_id WHERE p.user_id = :u";
const std::string kClientQuery = std::string("SELECT ") + ClientRow::columns + " FROM clients c WHERE c.user_id = :u";
const std::string kLogQuery = "SELECT id, project_id, second, date, title FROM logs WHERE user_id = :u";
// The parameter :asking stands in the SELECT list, before any condition a caller adds, so the
// asking user is bound first. There is no WHERE here; callers add their own.
const std::string kSuggestionQuery =
    "SELECT s.id, s.title, s.description, s.user_id, u.email, "
    "(SELECT COUNT(*) FROM feature_votes v WHERE v.suggestion_id = s.id), "
    "(SELECT COUNT(*) FROM feature_votes v WHERE v.suggestion_id = s.id AND v.user_id = :asking) "
    "FROM feature_suggestions s JOIN users u ON u.id = s.user_id";

} // namespace

json::object user(soci::session& sql, Id userId)
{
  Nullable<std::string> email, name, language;
  const long long uid = userId;
  sql << "SELECT email, name, language FROM users WHERE id = :u", soci::into(email.value, email.ind),
      soci::into(name.value, name.ind), soci::into(language.value, language.ind), soci::use(uid);
  // The id given has no user any more, which is answered as a lost sign-in and not as an empty
  // object.
  if (!sql.got_data())
    throw HttpError(401, Text(Msg::SignInAgain));
  auto orNullText = [](const Nullable<std::string>& v) { return v.isNull() ? json::value(nullptr) : json::value(v.value); };
  return json::object{{"id", userId},
                      {"name", orNullText(name)},
                      {"email", orNullText(email)},
                      {"language", language.isNull() ? json::value("en") : json::value(language.value)}};
}

std::string clientsBody(soci::session& sql, Id userId)
{
  return listBody<ClientRow>(sql, kClientQuery + " ORDER BY c.id", userId);
}

std::string projectsBody(soci::session& sql, Id userId)
{
  return listBody<ProjectRow>(sql, kProjectQuery + " ORDER BY p.id", userId);
}

// Reads the currencies and the user's projects into maps of finished JSON text first, then goes
// through the transactions once and pastes those texts in. With 1,000 transactions over five
// projects, each project is joined and escaped once instead of 200 times on average.
std::string transactionsBody(soci::session& sql, Id userId)
{
  // Every currency and every project of the user as the text it is nested
  // as; a project of another user's (which no write lets a transaction name)
  // would still be read, as the joined single read does.
  std::unordered_map<long long, std::string> currencies, projects;
  forEachRow<CurrencyRow>(sql, "SELECT id, name, code, symbols FROM currencies", [&](const CurrencyRow& c) {
    // write appends, so this relies on an id coming up once in the result.
    c.write(currencies[c.id.value]);
  });
  forEachRow<ProjectRow>(
      sql, kProjectQuery, [&](const ProjectRow& p) { p.write(projects[p.id.value]); }, userId);
  // Returns a view into the map. That holds even when a later emplace rehashes, since
  // unordered_map does not move its elements.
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
      // An id that finds no project is stored as "null" too, so further transactions naming it
      // cause no second query.
      it = projects.emplace(*id, text.empty() ? std::string("null") : std::move(text)).first;
    }
    return it->second;
  };

  std::string out;
  out.reserve(64 * 1024);
  out += "{\"data\":[";
  auto write = [&](const TransactionView& t) {
    // A NULL currency id is treated like an unknown one and leads to the skip below.
    const auto currency = t.currencyId ? currencies.find(*t.currencyId) : currencies.end();
    if (currency == currencies.end())
      return; // as the inner join with currencies would
    // Comes after the skip, so a left-out transaction leaves no stray comma.
    if (out.back() != '[')
      out += ',';
    t.write(out, currency->second, projectText(t.projectId));
  };
  if (sql.get_backend_name() == "sqlite3") {
    // Takes the raw connection from SOCI's backend, so the rows are read on the session's own
    // connection and inside any transaction it has open. Other databases go through SOCI with the
    // same `write`.
    forEachSqliteTransaction(static_cast<soci::sqlite3_session_backend*>(sql.get_backend())->conn_, userId, write);
  } else {
    forEachRow<TransactionListRow>(
        sql, kTransactionListQuery, [&](const TransactionListRow& row) { write(TransactionView(row)); }, userId);
  }
  out += "]}";
  return out;
}

std::string logsBody(soci::session& sql, Id userId)
{
  return listBody<LogRow>(sql, kLogQuery + " ORDER BY date DESC, id DESC", userId);
}

json::array clients(soci::session& sql, Id userId) { return fetch<ClientRow>(sql, kClientQuery + " ORDER BY c.id", userId); }

std::optional<json::object> client(soci::session& sql, Id userId, Id id)
{
  // The user condition from kClientQuery still applies, so another user's client gives nullopt
  // just like a missing one.
  return fetchOne<ClientRow>(sql, kClientQuery + " AND c.id = :id", userId, id);
}

json::array projects(soci::session& sql, Id userId)
{
  return fetch<ProjectRow>(sql, kProjectQuery + " ORDER BY p.id", userId);
}

std::optional<json::object> project(soci::session& sql, Id userId, Id id)
{
  return fetchOne<ProjectRow>(sql, kProjectQuery + " AND p.id = :id", userId, id);
}

json::array transactions(soci::session& sql, Id userId)
{
  // Unlike transactionsBody, this joins currency and project for every row and parses each text.
  // The order is the same in both.
  return fetch<TransactionRow>(sql, std::string(TransactionRow::query) + " ORDER BY t.date DESC, t.id DESC", userId);
}

std::optional<json::object> transaction(soci::session& sql, Id userId, Id id)
{
  return fetchOne<TransactionRow>(sql, std::string(TransactionRow::query) + " AND t.id = :id", userId, id);
}

json::array logs(soci::session& sql, Id userId)
{
  return fetch<LogRow>(sql, kLogQuery + " ORDER BY date DESC, id DESC", userId);
}

std::optional<json::object> log(soci::session& sql, Id userId, Id id)
{
  return fetchOne<LogRow>(sql, kLogQuery + " AND id = :id", userId, id);
}

// Logs from `from` to `to`, both ends included, oldest first, whereas logs() gives the newest
// first. The statement is built here because forEachRow binds only integers and the dates are
// strings.
json::array logsOfProject(soci::session& sql, Id userId, Id projectId, const std::string& from, const std::string& to)
{
  LogRow row;
  long long uid = userId, pid = projectId;
  // Named copies, since the statement refers to them until it is executed.
  std::string f = from, t = to;
  // The into targets repeat LogRow::bind's order, and the uses follow :u, :p, :f and :t as they
  // appear in the text.
  soci::statement st = (sql.prepare << kLogQuery + " AND project_id = :p AND date >= :f AND date <= :t ORDER BY date, id",
                        soci::into(row.id.value, row.id.ind), soci::into(row.projectId.value, row.projectId.ind),
                        soci::into(row.second.value, row.second.ind), soci::into(row.date.value, row.date.ind),
                        soci::into(row.title.value, row.title.ind), soci::use(uid), soci::use(pid), soci::use(f),
                        soci::use(t));
  st.execute(false);
  json::array out;
  while (st.fetch())
    out.push_back(parsed(row));
  return out;
}

json::array currencies(soci::session& sql)
{
  return fetch<CurrencyRow>(sql, "SELECT id, name, code, symbols FROM currencies ORDER BY id");
}

bool currencyExists(soci::session& sql, Id id)
{
  long long n = 0, cid = id;
  sql << "SELECT COUNT(*) FROM currencies WHERE id = :id", soci::into(n), soci::use(cid);
  return n > 0;
}

// The best-voted suggestions, at most `perAuthor` from one author and `limit` in all, with the
// newer first on equal votes. With perAuthor 2 and limit 3, author A with 9, 7 and 5 votes and
// author B with 6 and 1 give A's 9 and 7 and B's 6.
json::array suggestions(soci::session& sql, Id askingUser, std::int64_t limit, std::int64_t perAuthor)
{
  // The votes are counted once for all suggestions (not one subquery per
  // row), then each author's suggestions are numbered in list order.
  static const std::string query =
      "SELECT id, title, description, user_id, email, votes, voted FROM ("
      "SELECT s.id, s.title, s.description, s.user_id, u.email, COALESCE(c.n, 0) AS votes, "
      "CASE WHEN mine.user_id IS NULL THEN 0 ELSE 1 END AS voted, "
      "ROW_NUMBER() OVER (PARTITION BY s.user_id ORDER BY COALESCE(c.n, 0) DESC, s.id DESC) AS place "
      "FROM feature_suggestions s JOIN users u ON u.id = s.user_id "
      "LEFT JOIN (SELECT suggestion_id, COUNT(*) AS n FROM feature_votes GROUP BY suggestion_id) c "
      "ON c.suggestion_id = s.id "
      "LEFT JOIN feature_votes mine ON mine.suggestion_id = s.id AND mine.user_id = :asking"
      ") ranked WHERE place <= :per ORDER BY votes DESC, id DESC LIMIT :lim";
  // The parameters go in the order of the text, :asking, :per, :lim, which is not the order of
  // this function's arguments. Swapping the last two would compile and exchange the limits.
  return fetch<SuggestionRow>(sql, query, askingUser, perAuthor, limit);
}

std::optional<json::object> suggestion(soci::session& sql, Id askingUser, Id id)
{
  return fetchOne<SuggestionRow>(sql, kSuggestionQuery + " WHERE s.id = :id", askingUser, id);
}

json::array suggestionsBy(soci::session& sql, Id userId)
{
  // Passed twice: first as the asking user, for the voted flag, and then as the author whose
  // suggestions are wanted.
  return fetch<SuggestionRow>(sql, kSuggestionQuery + " WHERE s.user_id = :u ORDER BY s.id", userId, userId);
}

// A missing client and one of another user both give false, so a caller cannot tell them apart.
bool ownsClient(soci::session& sql, Id userId, Id id)
{
  long long n = 0, uid = userId, cid = id;
  sql << "SELECT COUNT(*) FROM clients WHERE id = :id AND user_id = :u", soci::into(n), soci::use(cid),
      soci::use(uid);
  return n > 0;
}

bool ownsProject(soci::session& sql, Id userId, Id id)
{
  long long n = 0, uid = userId, pid = id;
  sql << "SELECT COUNT(*) FROM projects WHERE id = :id AND user_id = :u", soci::into(n), soci::use(pid),
      soci::use(uid);
  return n > 0;
}

std::optional<std::string> maskEmail(const std::string& email)
{
  const auto at = email.find('@');
  if (at == std::string::npos)
    return std::nullopt;
  const std::string local = email.substr(0, at), domain = email.substr(at + 1);
  const auto dot = domain.find('.');
  if (dot == std::string::npos)
    return std::nullopt;
  const auto next = domain.find('.', dot + 1);
  // The label after the domain's first dot, up to the next one if there is one: "a.b.c" has dots
  // at 1 and 3, so one character is taken and the label is "b", not "c".
  const std::string label = domain.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1);
  // A local part of one or two characters is hidden completely, leaving only the two stars. The
  // length test also keeps size() - 2 from wrapping around below zero.
  const std::string kept = local.size() > 2 ? local.substr(0, local.size() - 2) : std::string();
  return kept + "**@*." + label;
}

} // namespace brivane::records
