/*
 * Reads the currencies table, shared by all users: the whole list in id order, and a count telling
 * whether an id exists.
 */
#include "db/reference.hpp"

namespace brivane::db::reference {

boost::json::array currencies(soci::session& sql)
{
  return fetch<CurrencyRow>(sql, "SELECT id, name, code, symbols FROM currencies ORDER BY id");
}

bool currencyExists(soci::session& sql, Id id)
{
  long long n = 0, cid = id;
  sql << "SELECT COUNT(*) FROM currencies WHERE id = :id", soci::into(n), soci::use(cid);
  return n > 0;
}

} // namespace brivane::db::reference
