#pragma once

#include "db/database.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/parse.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Records leave the database straight as JSON text: a list of 1,000
// transactions is one pass over the rows into one string, with no tree in
// between. The few callers that need a record as a value parse its text.
namespace brivane::db {

// Shortest text that reads back as the same double ("45.5", "-20", "0.1").
[[nodiscard]] std::string formatAmount(double value);
// The same text written into `buf`, without allocating.
[[nodiscard]] std::string_view formatAmount(double value, char (&buf)[64]);

namespace json_text {

// `text` as a JSON string, quotes included.
void escaped(std::string& out, std::string_view text);
// `"key":` preceded by a comma unless it is the object's first key.
void key(std::string& out, std::string_view k);
void text(std::string& out, std::string_view k, const Nullable<std::string>& v);
void text(std::string& out, std::string_view k, const std::optional<std::string_view>& v);
void integer(std::string& out, std::string_view k, const std::optional<long long>& v);
void integer(std::string& out, std::string_view k, const Nullable<long long>& v);
// Amounts are decimal text ("45.5"), so a client never rounds them as floats.
void amount(std::string& out, std::string_view k, const Nullable<double>& v);

} // namespace json_text

template <class Row>
boost::json::value parsed(const Row& row)
{
  std::string text;
  row.write(text);
  return boost::json::parse(text);
}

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
  Row row;
  std::vector<long long> values{static_cast<long long>(params)...};
  soci::statement st(sql);
  row.bind(st);
  for (long long& v : values)
    st.exchange(soci::use(v));
  st.alloc();
  st.prepare(query);
  st.define_and_bind();
  st.execute(false);
  while (st.fetch())
    each(row);
}

template <class Row, class... Params>
boost::json::array fetch(soci::session& sql, const std::string& query, Params... params)
{
  boost::json::array out;
  forEachRow<Row>(sql, query, [&](const Row& row) { out.push_back(parsed(row)); }, params...);
  return out;
}

template <class Row, class... Params>
std::optional<boost::json::object> fetchOne(soci::session& sql, const std::string& query, Params... params)
{
  boost::json::array all = fetch<Row>(sql, query, params...);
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
        if (out.back() != '[')
          out += ',';
        row.write(out);
      },
      params...);
  out += "]}";
  return out;
}

// A record row read together with its revision: `query` of Row::bind's
// columns, with the revision column put first by withRevision().
template <class Row>
struct Revised {
  Nullable<long long> revision;
  Row row;
  void bind(soci::statement& st)
  {
    into(st, revision);
    row.bind(st);
  }
};

// "SELECT x.revision, ..." from a query "SELECT ..." whose table is `alias`
// ("" when its columns carry no alias).
[[nodiscard]] inline std::string withRevision(const std::string& query, std::string_view alias)
{
  std::string column = alias.empty() ? std::string("revision, ") : std::string(alias) + ".revision, ";
  return "SELECT " + column + query.substr(std::string_view("SELECT ").size());
}

// Receives one record that changed: its id, its revision and its text as
// the list answers write it.
using ChangedRecord = std::function<void(long long id, std::int64_t revision, std::string_view record)>;

// Calls each(...) for every record `query` (a "SELECT x.revision, ..." made
// by withRevision, with ":u", ":a" and ":b" for the user and the revision
// range (a, b]) finds, in the query's order.
template <class Row>
void forEachChanged(soci::session& sql, const std::string& query, std::int64_t userId, std::int64_t after,
                    std::int64_t upTo, const ChangedRecord& each)
{
  std::string text;
  forEachRow<Revised<Row>>(
      sql, query,
      [&](const Revised<Row>& r) {
        text.clear();
        r.row.write(text);
        each(r.row.id.value, r.revision.value, text);
      },
      userId, after, upTo);
}

} // namespace brivane::db
