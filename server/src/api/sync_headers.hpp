#pragma once

#include "http/http_types.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The headers a client working without the service sends with the changes
// it queued, and the one the service answers a record's revision with.
namespace brivane {

// The creation's Idempotency-Key (a UUID, 8-4-4-4-12 hex digits) in lower
// case, so that one key is one key however it is written; nothing without
// the header; 422 when it is not a UUID.
[[nodiscard]] std::optional<std::string> idempotencyKey(const Request& request);

// What If-Match lets through: any stored revision ("*"), or the ones listed.
struct ExpectedRevision {
  bool any = false;
  std::vector<std::int64_t> revisions; // as listed

  [[nodiscard]] bool admits(std::int64_t stored) const;
};
// If-Match: "*" or revisions as ETag gives them ("7", or a list "7", "8");
// nothing without the header; 422 for anything else.
[[nodiscard]] std::optional<ExpectedRevision> expectedRevision(const Request& request);

// ETag: "<revision>".
void setRevision(Response& response, std::int64_t revision);
void setRevision(HttpError& error, std::int64_t revision);

} // namespace brivane
