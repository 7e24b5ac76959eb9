#pragma once

#include "db/database.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <cstdint>
#include <optional>
#include <string>

// The billing rules of projects and the billable choices of work logs:
// every query is scoped to one user. Only what the user set has a row.
namespace brivane::db::billing {

using Id = std::int64_t;

struct ProjectRule {
  std::string mode;  // "none" | "up" | "nearest" | "down"
  long long minutes = 1;
  std::string scope; // "entry" | "total"
  bool billableDefault = true;
};

// {"project_id", "rounding_mode", "rounding_minutes", "rounding_scope",
// "billable_default"} for each of the user's projects with a rule.
[[nodiscard]] boost::json::array projectRules(soci::session& sql, Id userId);
// {"log_id", "billable"} for each of the user's logs with a choice of its own.
[[nodiscard]] boost::json::array logChoices(soci::session& sql, Id userId);

// Stores the rule of the user's project and returns it as listed; nullopt
// when the user has no such project.
[[nodiscard]] std::optional<boost::json::object> setProjectRule(soci::session& sql, Id userId, Id projectId,
                                                                const ProjectRule& rule);
// Stores the log's own choice, or (nullopt) lets it follow its project
// again; nullopt when the user has no such log.
[[nodiscard]] std::optional<boost::json::object> setLogBillable(soci::session& sql, Id userId, Id logId,
                                                                std::optional<bool> billable);

} // namespace brivane::db::billing
