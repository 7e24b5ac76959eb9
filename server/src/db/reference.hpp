#pragma once

#include "db/json_text.hpp"

#include <boost/json/array.hpp>

#include <cstdint>
#include <string>

// Reference data every user shares: the currencies (changed only by
// migrations). The configuration entries come from the settings, not from here.
namespace brivane::db::reference {

using Id = std::int64_t;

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
    using namespace json_text;
    out += '{';
    integer(out, "id", id);
    text(out, "name", name);
    text(out, "code", code);
    text(out, "symbols", symbols);
    out += '}';
  }
};

template <class Each>
void forEachCurrency(soci::session& sql, Each&& each)
{
  forEachRow<CurrencyRow>(sql, "SELECT id, name, code, symbols FROM currencies", each);
}

[[nodiscard]] boost::json::array currencies(soci::session& sql);
[[nodiscard]] bool currencyExists(soci::session& sql, Id id);

} // namespace brivane::db::reference
