#pragma once

#include "db/database.hpp"
#include "db/json_text.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The clients table: every query is scoped to one user.
namespace brivane::db::clients {

using Id = std::int64_t;

// The columns a user writes.
struct Fields {
  Nullable<std::string> name, whatsapp, email, phone, twitter, linkedin, instagram, note;
  static constexpr const char* table = "clients";
  static constexpr std::array<const char*, 8> columns{"name",     "whatsapp", "email",     "phone",
                                                      "twitter",  "linkedin", "instagram", "private_note"};
  void bind(soci::statement& st);
};

// {"data": [clients]} as text, built in one pass (see json_text.hpp).
[[nodiscard]] std::string listBody(soci::session& sql, Id userId);
[[nodiscard]] boost::json::array list(soci::session& sql, Id userId);
[[nodiscard]] std::optional<boost::json::object> find(soci::session& sql, Id userId, Id id);
// The user's records whose revision is in (after, upTo], by revision.
void changed(soci::session& sql, Id userId, std::int64_t after, std::int64_t upTo, const ChangedRecord& each);
[[nodiscard]] bool owns(soci::session& sql, Id userId, Id id);
// Creates the client (no `id`) or changes the user's client `id`; returns its id.
Id save(soci::session& sql, Id userId, std::optional<Id> id, const Fields& fields);
// Deletes the user's client with its projects and, through them, their
// transactions and logs, releasing the bytes they took; false when the user
// has no such client.
[[nodiscard]] bool remove(soci::session& sql, Id userId, Id id);

} // namespace brivane::db::clients
