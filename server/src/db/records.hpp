#pragma once

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace soci {
class session;
}

// The read side of the records: every query is scoped to one user, and every
// record comes out in the JSON the client reads (ids as integers, amounts and
// dates as text, nested currency/project/user objects).
namespace brivane::records {

using Id = std::int64_t;

[[nodiscard]] boost::json::object user(soci::session& sql, Id userId);

// The answers of the list endpoints, {"data": [records]}, as text: built in
// one arena and serialised once (the lists are the largest answers there are).
[[nodiscard]] std::string clientsBody(soci::session& sql, Id userId);
[[nodiscard]] std::string projectsBody(soci::session& sql, Id userId);
[[nodiscard]] std::string transactionsBody(soci::session& sql, Id userId);
[[nodiscard]] std::string logsBody(soci::session& sql, Id userId);

[[nodiscard]] boost::json::array clients(soci::session& sql, Id userId);
[[nodiscard]] std::optional<boost::json::object> client(soci::session& sql, Id userId, Id id);

[[nodiscard]] boost::json::array projects(soci::session& sql, Id userId);
[[nodiscard]] std::optional<boost::json::object> project(soci::session& sql, Id userId, Id id);

[[nodiscard]] boost::json::array transactions(soci::session& sql, Id userId);
[[nodiscard]] std::optional<boost::json::object> transaction(soci::session& sql, Id userId, Id id);

[[nodiscard]] boost::json::array logs(soci::session& sql, Id userId);
[[nodiscard]] std::optional<boost::json::object> log(soci::session& sql, Id userId, Id id);
// One project's logs with from <= date <= to ("YYYY-MM-DD"), oldest first.
[[nodiscard]] boost::json::array logsOfProject(soci::session& sql, Id userId, Id projectId, const std::string& from,
                                               const std::string& to);

[[nodiscard]] boost::json::array currencies(soci::session& sql);
[[nodiscard]] bool currencyExists(soci::session& sql, Id id);

// Suggestions of every user, most votes first (the newer first on a tie);
// "isVoted" is for `askingUser`. At most `limit` of them, and at most
// `perAuthor` of any one author (that author's first ones in the same order).
[[nodiscard]] boost::json::array suggestions(soci::session& sql, Id askingUser, std::int64_t limit,
                                             std::int64_t perAuthor);
[[nodiscard]] std::optional<boost::json::object> suggestion(soci::session& sql, Id askingUser, Id id);
// Only the suggestions `userId` wrote (for the data export).
[[nodiscard]] boost::json::array suggestionsBy(soci::session& sql, Id userId);

// True when the record exists and belongs to the user. Another user's record
// and a missing one give the same answer.
[[nodiscard]] bool ownsClient(soci::session& sql, Id userId, Id id);
[[nodiscard]] bool ownsProject(soci::session& sql, Id userId, Id id);

// The author's address masked so that the client's own masking (which keeps
// all but the last two characters of the local part and the second label of
// the domain) shows the same text, while the full address never leaves the
// server: "abcdefg@x.yz" -> "abcde**@*.yz". Null when it cannot be masked.
[[nodiscard]] std::optional<std::string> maskEmail(const std::string& email);

} // namespace brivane::records
