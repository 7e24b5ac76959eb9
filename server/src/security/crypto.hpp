#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brivane::crypto {

// Initialises libsodium; call once before anything below. Throws on failure.
void init();

// URL-safe text of `bytes` random bytes (base64url without padding).
[[nodiscard]] std::string randomToken(std::size_t bytes = 32);
// `digits` decimal digits, each uniformly random (a reset code).
[[nodiscard]] std::string randomDigits(int digits);
// Lower-case hex SHA-256 of `text`: how session tokens, export tokens and
// reset codes are stored, so a copy of the database grants nothing.
[[nodiscard]] std::string sha256Hex(std::string_view text);
[[nodiscard]] bool constantTimeEquals(std::string_view a, std::string_view b);

struct PasswordCost {
  unsigned memoryMiB;
  unsigned iterations;
};

// argon2id in libsodium's encoded form ($argon2id$v=19$m=...,t=...,p=1$...).
[[nodiscard]] std::string hashPassword(std::string_view password, PasswordCost cost);
[[nodiscard]] bool verifyPassword(std::string_view encoded, std::string_view password);
// True when `encoded` was made with other parameters than `cost`.
[[nodiscard]] bool needsRehash(std::string_view encoded, PasswordCost cost);

} // namespace brivane::crypto
