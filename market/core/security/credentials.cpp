/*
 * Hashes and checks passwords with Argon2 and provides the digests, keyed digests and random
 * tokens built on OpenSSL and the random source. A stored hash string is untrusted input: its
 * variant is picked by prefix, its costs are parsed and bounded, and only then does Argon2 run
 * with the parameters the string names. The only mutable state shared between calls is an atomic
 * count of those runs.
 */
#include "market/core/security/credentials.hpp"

#include <argon2.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <atomic>
#include <charconv>
#include <climits>
#include <stdexcept>

#include "market/core/security/random.hpp"
#include "market/core/text/base64.hpp"
#include "market/core/text/hex.hpp"

namespace market::core {
namespace {

constexpr std::size_t SALT_BYTES = 16;
constexpr std::size_t HASH_BYTES = 32;

struct Variant {
  std::string_view prefix;
  argon2_type type;
};

std::atomic<std::uint64_t> verifications = 0;

// Each prefix ends in "$", so "$argon2i$" cannot match a string that starts with "$argon2id$" and
// the order of the entries does not matter.
constexpr Variant VARIANTS[] = {
    {"$argon2id$", Argon2_id}, {"$argon2i$", Argon2_i}, {"$argon2d$", Argon2_d}};

// Reads "<name>=<decimal>" followed by `end` from the front of `text` and moves past it.
std::optional<std::uint64_t> take_number(std::string_view& text, std::string_view name, char end) {
  if (text.substr(0, name.size()) != name || text.substr(name.size(), 1) != "=") {
    return std::nullopt;
  }
  text.remove_prefix(name.size() + 1);
  std::uint64_t value = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for 64 bits sets error, and a sign is not accepted for an unsigned value.
  // The test for the end of the text must come before *stop is read. After a failure the view may
  // already have moved past the name, so callers give up instead of trying again.
  if (error != std::errc{} || stop == text.data() || stop == text.data() + text.size() ||
      *stop != end) {
    return std::nullopt;
  }
  text.remove_prefix(static_cast<std::size_t>(stop - text.data()) + 1);
  return value;
}

// `params` is the string after its variant prefix: an optional "v=<n>$", then
// "m=<kib>,t=<passes>,p=<lanes>$".
bool costs_within_limits(std::string_view params) {
  if (params.substr(0, 2) == "v=" && !take_number(params, "v", '$')) return false;
  const auto memory = take_number(params, "m", ',');
  // Each number is read only if the one before it was, so a value in lanes proves that memory and
  // passes hold one too and may be dereferenced. For "m=19456,t=2,p=1$" the three values are
  // 19456, 2 and 1, all within the limits.
  const auto passes = memory ? take_number(params, "t", ',') : std::nullopt;
  const auto lanes = passes ? take_number(params, "p", '$') : std::nullopt;
  return lanes && *memory <= ARGON2_VERIFY_MAX_MEMORY_KIB && *passes <= ARGON2_VERIFY_MAX_PASSES &&
         *lanes <= ARGON2_VERIFY_MAX_LANES;
}

// Fetched once: naming the algorithm at each call makes OpenSSL look it up under a lock every
// time, which costs more than hashing a short text.
const EVP_MD* sha256_algorithm() {
  static const EVP_MD* const algorithm = [] {
    // If this throws, the static stays uninitialised and the next call tries the fetch again.
    const EVP_MD* fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    if (!fetched) throw std::runtime_error("SHA-256 is not available");
    return fetched;
  }();
  return algorithm;
}

}  // namespace

std::string hash_password(std::string_view pw) {
  const std::string salt = random_bytes(SALT_BYTES);
  // The computed length includes the terminating NUL that the C function writes; the resize below
  // cuts the string at that NUL so it is not stored as part of the hash.
  std::string encoded(argon2_encodedlen(ARGON2_PASSES, ARGON2_MEMORY_KIB, ARGON2_LANES, SALT_BYTES,
                                        HASH_BYTES, Argon2_id),
                      '\0');
  const int rc =
      argon2id_hash_encoded(ARGON2_PASSES, ARGON2_MEMORY_KIB, ARGON2_LANES, pw.data(), pw.size(),
                            salt.data(), salt.size(), HASH_BYTES, encoded.data(), encoded.size());
  if (rc != ARGON2_OK) throw std::runtime_error(argon2_error_message(rc));
  encoded.resize(encoded.find('\0'));
  return encoded;
}

bool verify_password(const std::optional<std::string>& hash, std::string_view pw) {
  // argon2_verify takes a C string and would stop at the first NUL, silently ignoring whatever
  // follows it, so such a hash is refused here.
  if (!hash || hash->empty() || pw.empty() || hash->find('\0') != std::string::npos) {
    return false;
  }
  for (const Variant& v : VARIANTS) {
    if (hash->compare(0, v.prefix.size(), v.prefix) != 0) continue;
    // Must come before argon2_verify, which allocates memory and spends passes as the string
    // itself demands.
    if (!costs_within_limits(std::string_view(*hash).substr(v.prefix.size()))) return false;
    verifications.fetch_add(1, std::memory_order_relaxed);
    return argon2_verify(hash->c_str(), pw.data(), pw.size(), v.type) == ARGON2_OK;
  }
  return false;
}

std::uint64_t password_verifications() {
  return verifications.load(std::memory_order_relaxed);
}

std::string sha256(std::string_view s) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(s.data(), s.size(), digest, &length, sha256_algorithm(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
  return hex_lower(std::string_view(reinterpret_cast<const char*>(digest), length));
}

std::string hmac_sha256(std::string_view key, std::string_view data) {
  // HMAC takes the key length as an int, so a longer key would be cut by the cast below.
  if (key.size() > INT_MAX) throw std::length_error("HMAC key too long");
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
           reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac,
           &length) == nullptr) {
    throw std::runtime_error("HMAC-SHA-256 failed");
  }
  return std::string(reinterpret_cast<const char*>(mac), length);
}

std::string new_token(std::size_t n) {
  return base64url_encode(random_bytes(n));
}

std::string parola_izi(std::string_view password_hash, std::string_view pin_hash) {
  std::string text;
  text.reserve(password_hash.size() + 1 + pin_hash.size());
  // The separator keeps different pairs apart: "ab" with "c" gives "ab|c", while "a" with "bc"
  // gives "a|bc".
  text.append(password_hash).append("|").append(pin_hash);
  return sha256(text).substr(0, 16);
}

}  // namespace market::core
