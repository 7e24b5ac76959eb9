#pragma once

#include "db/database.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <cstdint>
#include <optional>
#include <string>

// Feature suggestions and their votes, shared by all users.
namespace brivane::db::suggestions {

using Id = std::int64_t;

// Suggestions of every user, most votes first (the newer first on a tie);
// "isVoted" is for `askingUser`. At most `limit` of them, and at most
// `perAuthor` of any one author (that author's first ones in the same order).
[[nodiscard]] boost::json::array list(soci::session& sql, Id askingUser, std::int64_t limit, std::int64_t perAuthor);
[[nodiscard]] std::optional<boost::json::object> find(soci::session& sql, Id askingUser, Id id);
// Only the suggestions `userId` wrote (for the data export).
[[nodiscard]] boost::json::array by(soci::session& sql, Id userId);

// Returns the new suggestion's id.
[[nodiscard]] Id create(soci::session& sql, Id userId, const std::string& title, const std::string& description,
                        std::int64_t createdAt);

struct Vote {
  std::int64_t count = 0; // the suggestion's votes after the toggle
  bool voted = false;     // the user's vote is now given
};
// Gives the user's vote, or takes it back when given; nothing when there is
// no such suggestion. The suggestion's row stays locked for the rest of the
// transaction, so that two votes of one user take turns.
[[nodiscard]] std::optional<Vote> toggleVote(soci::session& sql, Id suggestionId, Id userId);

// The author's address masked so that the client's own masking (which keeps
// all but the last two characters of the local part and the second label of
// the domain) shows the same text, while the full address never leaves the
// server: "abcdefg@x.yz" -> "abcde**@*.yz". Null when it cannot be masked.
[[nodiscard]] std::optional<std::string> maskEmail(const std::string& email);

} // namespace brivane::db::suggestions
