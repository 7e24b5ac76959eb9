/*
 * Wraps libsodium for random tokens and digits, SHA-256 digests, and password hashes that carry
 * their own parameters. init has to succeed before the other functions are used; apart from that
 * they share no state.
 */
#include "security/crypto.hpp"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace brivane::crypto {

void init()
{
  if (sodium_init() < 0)
    throw std::runtime_error("libsodium could not be initialised");
}

std::string randomToken(std::size_t bytes)
{
  std::vector<unsigned char> raw(bytes);
  randombytes_buf(raw.data(), raw.size());
  // The length macro counts a terminating NUL, so 32 bytes need 44 characters here; the resize
  // below trims them to the 43 of text.
  std::string out(sodium_base64_ENCODED_LEN(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), raw.data(), raw.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  out.resize(std::char_traits<char>::length(out.c_str()));
  sodium_memzero(raw.data(), raw.size());
  return out;
}

std::string randomDigits(int digits)
{
  std::string out;
  // Uniform over 0 to 9, without the bias of a plain modulo; leading zeros are kept because the
  // result is text.
  for (int i = 0; i < digits; ++i)
    out += static_cast<char>('0' + randombytes_uniform(10));
  return out;
}

std::string sha256Hex(std::string_view text)
{
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

bool constantTimeEquals(std::string_view a, std::string_view b)
{
  // sodium_memcmp takes one length for both sides, so unequal sizes must return first.
  if (a.size() != b.size())
    return false;
  return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

namespace {
std::size_t memlimit(PasswordCost cost) { return static_cast<std::size_t>(cost.memoryMiB) * 1024 * 1024; }
} // namespace

std::string hashPassword(std::string_view password, PasswordCost cost)
{
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost.iterations, memlimit(cost),
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("password hashing ran out of memory");
  return out;
}

bool verifyPassword(std::string_view encoded, std::string_view password)
{
  const std::string stored(encoded); // needs a terminating NUL
  // Salt and cost come from the stored string, so hashes made with an earlier cost still verify.
  return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

bool needsRehash(std::string_view encoded, PasswordCost cost)
{
  const std::string stored(encoded);
  // A string libsodium cannot parse gives -1, which also counts as needing a rehash.
  return crypto_pwhash_str_needs_rehash(stored.c_str(), cost.iterations, memlimit(cost)) != 0;
}

} // namespace brivane::crypto
