#pragma once

#include <vector>

namespace brivane {

// One versioned schema step from server/migrations, compiled into the binary.
struct Migration {
  int version;
  const char* name;
  const char* sql;
};

[[nodiscard]] const std::vector<Migration>& embeddedMigrations();

} // namespace brivane
