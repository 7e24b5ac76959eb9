#pragma once

#include "db/json_text.hpp"

#include <string>

namespace brivane::db {

// A project as the client reads it, on its own and nested in a transaction.
struct ProjectRow {
  Nullable<long long> id, clientId;
  Nullable<std::string> name, clientName, startDate, endDate, currency, currencySymbol, note, status;
  Nullable<double> hourlyRate, totalBudget;
  // Read from "projects p LEFT JOIN clients cl ON cl.id = p.client_id".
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
    using namespace json_text;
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

// Every project of the user, with its client's name.
inline const std::string kProjectQuery = std::string("SELECT ") + ProjectRow::columns +
                                         " FROM projects p LEFT JOIN clients cl ON cl.id = p.client_id "
                                         "WHERE p.user_id = :u";

} // namespace brivane::db
