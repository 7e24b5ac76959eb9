/*
 * Reads an account's clients, projects, transactions and work logs, with currencies and feature
 * suggestions, and turns the rows into JSON. A row struct pairs bind(), which registers its
 * buffers in the column order of the SELECT, with toJson(), which runs once a row has been fetched
 * into them. The fetch helpers drive that cycle and hand back an array, one object or none, or a
 * finished {"data": [...]} text. Reads of an account's own records filter on its user id, so
 * another account's record looks the same as a missing one.
 */
#include "records.hpp"

#include "database.hpp"
#include "http_types.hpp"
#include "json_util.hpp"

#include <boost/json/monotonic_resource.hpp>
#include <boost/json/serialize.hpp>

#include <vector>

namespace brivane::records {
namespace json = boost::json;

namespace {

// Every value is made in the storage of the list it goes into: for a list
// answer that is one arena, so a row costs no heap allocation of its own.
json::value text(const Nullable<std::string>& v, const json::storage_ptr& sp)
{
  // The JSON value copies the characters, which it must, since the next fetch overwrites the row's
  // buffer. SQL NULL becomes JSON null, distinct from an empty string.
  return v.isNull() ? json::value(nullptr, sp) : json::value(json::string_view(v.value), sp);
}
// Takes no storage pointer because a number or null allocates nothing.
json::value integer(const Nullable<long long>& v)
{
  return v.isNull() ? json::value(nullptr) : json::value(static_cast<std::int64_t>(v.value));
}
json::value amount(const Nullable<double>& v, const json::storage_ptr& sp)
{
  // A NULL amount stays null instead of turning into a zero.
  if (v.isNull())
    return json::value(nullptr, sp);
  char buf[64];
  // The value owns its own copy of the content, so nothing refers to buf once the function
  // returns.
  return json::value(formatAmount(v.value, buf), sp);
}

// Registers a column's value together with its indicator. SOCI throws when a NULL arrives for a
// column bound without one.
template <class T>
void into(soci::statement& st, Nullable<T>& col)
{
  st.exchange(soci::into(col.value, col.ind));
}

// Runs `query` with the given integer parameters (bound by position) and
// calls row.toJson() for every fetched row. The row's buffers are reused
// from one row to the next.
template <class Row, class... Params>
json::array fetch(soci::session& sql, const json::storage_ptr& sp, const std::string& query, Params... params)
{
  Row row;
  // SOCI keeps references to these elements until the statement has run, so the vector is filled
  // in one go and must not grow afterwards.
  std::vector<long long> values{static_cast<long long>(params)...};
  soci::statement st(sql);
  // Output buffers are matched to columns purely by position, so bind() has to register them in
  // the order the query selects them.
  row.bind(st);
  for (long long& v : values)
    st.exchange(soci::use(v));
  st.alloc();
  st.prepare(query);
  st.define_and_bind();
  // With false, execute runs the query without loading a row. The first row then arrives with the
  // first fetch() below, and an empty result gives an empty array.
  st.execute(false);
  json::array out(sp);
  while (st.fetch())
    out.push_back(row.toJson(sp));
  return out;
}

// The same on the default heap storage, for results that the caller keeps after this call.
template <class Row, class... Params>
json::array fetch(soci::session& sql, const std::string& query, Params... params)
{
  return fetch<Row>(sql, json::storage_ptr(), query, params...);
}

// Gives the first row, or nullopt when nothing matches. It reads the whole result first, so
// callers pass a query narrowed to one id.
template <class Row, class... Params>
std::optional<json::object> fetchOne(soci::session& sql, const std::string& query, Params... params)
{
  json::array all = fetch<Row>(sql, query, params...);
  if (all.empty())
    return std::nullopt;
  // as_object() throws on a null element, so the row's toJson() must yield an object here. For
  // ProjectRow that holds because its id comes straight from the projects table, not from an outer
  // join.
  return std::move(all.front().as_object());
}

// {"data": [rows]} as text: the rows are built in one arena that grows in a
// few large steps and is dropped at once, then serialised in one pass.
template <class Row, class... Params>
std::string listBody(soci::session& sql, const std::string& query, Params... params)
{
  // The first block is 262144 bytes.
  json::monotonic_resource arena(256 * 1024);
  // This pointer does not own the arena. The arena is declared first so that it is destroyed last,
  // after the body that lives in it.
  json::storage_ptr sp(&arena);
  json::object body(sp);
  // The array shares the body's storage, so it is moved in without copying the rows.
  body.emplace("data", fetch<Row>(sql, sp, query, params...));
  // The returned string is independent of the arena, which ends with this function.
  return json::serialize(body);
}

struct ClientRow {
  Nullable<long long> id;
  Nullable<std::string> name, whatsapp, email, phone, twitter, linkedin, instagram, note;
  // Must list the columns in the order bind() registers them: swapping two text columns here alone
  // would put their values under the wrong keys without an error.
  static constexpr const char* columns =
      "c.id, c.name, c.whatsapp, c.email, c.phone, c.twitter, c.linkedin, c.instagram, c.private_note";
  void bind(soci::statement& st)
  {
    into(st, id);
    for (auto* c : {&name, &whatsapp, &email, &phone, &twitter, &linkedin, &instagram, &note})
      into(st, *c);
  }
  json::value toJson(const json::storage_ptr& sp) const
  {
    return json::object({{"id", integer(id)},          {"name", text(name, sp)},   {"whatsapp", text(whatsapp, sp)},
                        {"email", text(email, sp)},       {"phone", text(phone, sp)}, {"twitter", text(twitter, sp)},
                        {"linkedin", text(linkedin, sp)}, {"instagram", text(instagram, sp)}, {"private_note", text(note, sp)}}, sp);
  }
};

struct ProjectRow {
  Nullable<long long> id, clientId;
  // currency and currencySymbol are text columns of the project itself, not a joined currencies
  // row. clientName comes from a LEFT JOIN and is null for a project without a client.
  Nullable<std::string> name, clientName, startDate, endDate, currency, currencySymbol, note, status;
  Nullable<double> hourlyRate, totalBudget;
  static constexpr const char* columns =
      "p.id, p.name, p.client_id, cl.name, p.start_date, p.end_date, p.hourly_rate, p.total_budget, p.currency, "
      "p.currency_symbol, p.private_note, p.status";
  // Follows the order of columns, not of the fields: name comes before clientId. TransactionRow
  // also relies on this order.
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
  json::value toJson(const json::storage_ptr& sp) const
  {
    // Inside a transaction the project comes from a LEFT JOIN. With no project its columns are
    // NULL, and the answer carries "project": null instead of an object full of nulls.
    if (id.isNull())
      return nullptr;
    return json::object({{"id", integer(id)},
                        {"name", text(name, sp)},
                        {"client_id", integer(clientId)},
                        {"client_name", text(clientName, sp)},
                        {"start_date", text(startDate, sp)},
                        {"end_date", text(endDate, sp)},
                        {"hourly_rate", amount(hourlyRate, sp)},
                        {"total_budget", amount(totalBudget, sp)},
                        {"currency", text(currency, sp)},
                        {"currency_symbol", text(currencySymbol, sp)},
                        {"private_note", text(note, sp)},
                        {"status", text(status, sp)}}, sp);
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
  json::value toJson(const json::storage_ptr& sp) const
  {
    return json::object({{"id", integer(id)}, {"name", text(name, sp)}, {"code", text(code, sp)}, {"symbols", text(symbols, sp)}}, sp);
  }
};

// One joined row filling three structs: 6 columns of the transaction, then 4 of its currency, then
// 12 of its project.
struct TransactionRow {
  Nullable<long long> id, projectId;
  Nullable<std::string> name, status, date;
  Nullable<double> price;
  CurrencyRow currency;
  ProjectRow project;
  // The project columns repeat ProjectRow::columns, so a column added there must be added here at
  // the same place, or later buffers receive the wrong column. The inner join drops a transaction
  // whose currency row is missing, while the LEFT JOINs keep one without a project or client.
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
    // These nested binds continue at the next free position, so the currency must come before the
    // project, as in the query.
    currency.bind(st);
    project.bind(st);
  }
  json::value toJson(const json::storage_ptr& sp) const
  {
    // The type follows from the sign alone: -12.5 is "outcome", 12.5 and 0 are "income". A NULL
    // price also counts as "income", though "price" itself stays null.
    const double p = price.isNull() ? 0.0 : price.value;
    return json::object({{"id", integer(id)},
                        {"name", text(name, sp)},
                        {"price", amount(price, sp)},
                        {"currency", currency.toJson(sp)},
                        {"type", p >= 0 ? "income" : "outcome"},
                        {"status", text(status, sp)},
                        {"date", text(date, sp)},
                        {"project_id", integer(projectId)},
                        {"project", project.toJson(sp)}}, sp);
  }
};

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
  json::value toJson(const json::storage_ptr& sp) const
  {
    return json::object({{"id", integer(id)},
                        {"project_id", integer(projectId)},
                        {"second", integer(second)},
                        {"date", text(date, sp)},
                        {"title", text(title, sp)}}, sp);
  }
};

struct SuggestionRow {
  // count is the suggestion's total of votes, voted the number cast by the asking user.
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
  json::value toJson(const json::storage_ptr& sp) const
  {
    // Other users see suggestions too, so the author's address goes out only in masked form, and
    // the name and language are sent as null.
    std::optional<std::string> masked;
    if (!authorEmail.isNull())
      masked = maskEmail(authorEmail.value);
    return json::object({
        {"id", integer(id)},
        {"user", json::object{{"id", integer(authorId)}, {"name", nullptr}, {"email", orNull(masked)}, {"language", nullptr}}},
        {"title", text(title, sp)},
        {"description", text(description, sp)},
        {"count", integer(count)},
        {"isVoted", !voted.isNull() && voted.value > 0}}, sp);
  }
};

// Ends in its WHERE clause so that callers can append " AND ..." or an ORDER BY. Since :u is the
// first placeholder, the user id must be the first parameter.
const std::string kProjectQuery = std::string("SELECT ") + ProjectRow::columns +
                                  " FROM projects p LEFT JOIN clients cl ON cl.id = p.client_id WHERE p.user_id = :u";
const std::string kClientQuery = std::string("SELECT ") + ClientRow::columns + " FROM clients c WHERE c.user_id = :u";
const std::string kLogQuery = "SELECT id, project_id, second, date, title FROM logs WHERE user_id = :u";
// Has no WHERE clause, so callers add their own. The placeholder :asking comes first in the text,
// and therefore the asking user is the first parameter, ahead of an id or author. The inner join
// leaves out a suggestion whose author has no users row.
const std::string kSuggestionQuery =
    "SELECT s.id, s.title, s.description, s.user_id, u.email, "
    "(SELECT COUNT(*) FROM feature_votes v WHERE v.suggestion_id = s.id), "
    "(SELECT COUNT(*) FROM feature_votes v WHERE v.suggestion_id = s.id AND v.user_id = :asking) "
    "FROM feature_suggestions s JOIN users u ON u.id = s.user_id";

} // namespace

json::object user(soci::session& sql, Id userId)
{
  // The default storage, so the returned object depends on nothing local.
  const json::storage_ptr sp;
  Nullable<std::string> email, name, language;
  const long long uid = userId;
  sql << "SELECT email, name, language FROM users WHERE id = :u", soci::into(email.value, email.ind),
      soci::into(name.value, name.ind), soci::into(language.value, language.ind), soci::use(uid);
  // No row means the account behind this id is gone, which is answered as a 401 and not as an
  // empty user.
  if (!sql.got_data())
    throw HttpError(401, "Please sign in again.");
  // A NULL language is reported as "en", while a NULL name stays null.
  return json::object({{"id", userId},
                      {"name", text(name, sp)},
                      {"email", text(email, sp)},
                      {"language", language.isNull() ? json::value("en") : json::value(language.value)}}, sp);
}

std::string clientsBody(soci::session& sql, Id userId)
{
  return listBody<ClientRow>(sql, kClientQuery + " ORDER BY c.id", userId);
}

std::string projectsBody(soci::session& sql, Id userId)
{
  return listBody<ProjectRow>(sql, kProjectQuery + " ORDER BY p.id", userId);
}

// Newest date first. The id breaks ties, so transactions of one day keep a stable order.
std::string transactionsBody(soci::session& sql, Id userId)
{
  return listBody<TransactionRow>(sql, std::string(TransactionRow::query) + " ORDER BY t.date DESC, t.id DESC",
                                  userId);
}

std::string logsBody(soci::session& sql, Id userId)
{
  return listBody<LogRow>(sql, kLogQuery + " ORDER BY date DESC, id DESC", userId);
}

json::array clients(soci::session& sql, Id userId) { return fetch<ClientRow>(sql, kClientQuery + " ORDER BY c.id", userId); }

std::optional<json::object> client(soci::session& sql, Id userId, Id id)
{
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

// Work logs of one project with both end dates included, oldest first, unlike logs(). A project of
// another account gives an empty array, since the user id is still part of the filter.
json::array logsOfProject(soci::session& sql, Id userId, Id projectId, const std::string& from, const std::string& to)
{
  LogRow row;
  // Local copies give SOCI variables of types it can bind, and they must live until the loop ends.
  long long uid = userId, pid = projectId;
  std::string f = from, t = to;
  // Written out because fetch() casts its parameters to integers and the dates are strings. The
  // outputs must stay in LogRow::bind's order, and uid goes first because kLogQuery already holds
  // :u.
  soci::statement st = (sql.prepare << kLogQuery + " AND project_id = :p AND date >= :f AND date <= :t ORDER BY date, id",
                        soci::into(row.id.value, row.id.ind), soci::into(row.projectId.value, row.projectId.ind),
                        soci::into(row.second.value, row.second.ind), soci::into(row.date.value, row.date.ind),
                        soci::into(row.title.value, row.title.ind), soci::use(uid), soci::use(pid), soci::use(f),
                        soci::use(t));
  st.execute(false);
  json::array out;
  while (st.fetch())
    out.push_back(row.toJson({}));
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

// Most voted first: 6 in the ORDER BY is the sixth selected column, the vote count. On equal votes
// the higher id leads.
json::array suggestions(soci::session& sql, Id askingUser)
{
  json::array all = fetch<SuggestionRow>(sql, kSuggestionQuery + " ORDER BY 6 DESC, s.id DESC", askingUser);
  return all;
}

std::optional<json::object> suggestion(soci::session& sql, Id askingUser, Id id)
{
  return fetchOne<SuggestionRow>(sql, kSuggestionQuery + " WHERE s.id = :id", askingUser, id);
}

json::array suggestionsBy(soci::session& sql, Id userId)
{
  // The id is passed twice, first for :asking and then for :u, so isVoted here tells whether the
  // authors voted for their own suggestion.
  return fetch<SuggestionRow>(sql, kSuggestionQuery + " WHERE s.user_id = :u ORDER BY s.id", userId, userId);
}

// Gives false both for an id that does not exist and for another account's client, so a caller
// cannot tell the two apart.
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

// Hides the last two characters of the local part and the first label of the domain. For "maria"
// at "example.com" the result is "mar**@*.com". Without an "@", or without a dot after it, the
// result is nullopt.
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
  // Keeps just the label between the first and second dot, or up to the end when there is one dot.
  // For "example.co.uk" the dots are at 7 and 10, so 10 - 7 - 1 = 2 characters remain: "co".
  const std::string label = domain.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1);
  // A local part of one or two characters is dropped entirely, so "ab" shows as "**". The stars
  // are a fixed two and do not reveal its length.
  const std::string kept = local.size() > 2 ? local.substr(0, local.size() - 2) : std::string();
  return kept + "**@*." + label;
}

} // namespace brivane::records
