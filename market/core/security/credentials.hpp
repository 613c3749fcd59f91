#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Hashing and checking of passwords and PINs, digests, random tokens and the password
// fingerprint. Pure functions whose only shared state is the count of verifications: every
// one is safe to call from any thread at once. Nothing here touches the database.
namespace market::core {

// Cost of new hashes: Argon2id with 19456 KiB of memory, 2 passes and 1 lane (the OWASP
// minimum), a 16-byte random salt and a 32-byte hash. Existing strings keep the parameters
// they were made with.
inline constexpr std::uint32_t ARGON2_MEMORY_KIB = 19'456;
inline constexpr std::uint32_t ARGON2_PASSES = 2;
inline constexpr std::uint32_t ARGON2_LANES = 1;

// The largest parameters a hash string may carry and still be verified. Hash strings reach
// this computer by sync, so an absurd cost in one (terabytes of memory, millions of threads)
// would otherwise exhaust the machine at the next login.
inline constexpr std::uint32_t ARGON2_VERIFY_MAX_MEMORY_KIB = 262'144;
inline constexpr std::uint32_t ARGON2_VERIFY_MAX_PASSES = 16;
inline constexpr std::uint32_t ARGON2_VERIFY_MAX_LANES = 16;

// A new standard encoded Argon2id string ("$argon2id$v=19$m=...,t=...,p=...$salt$hash") of
// `pw` with a fresh salt, so hashing the same text twice gives two different strings. PINs
// are hashed the same way. Throws std::runtime_error when hashing fails (memory, random).
std::string hash_password(std::string_view pw);

// True when `pw` matches `hash`, verified with the variant (Argon2id, Argon2i, Argon2d),
// version and costs written in the string itself. False, never an exception, when `hash` is
// absent or empty, when `pw` is empty, when they do not match, when `hash` is not an Argon2
// string or contains a NUL byte, and when its costs exceed the ARGON2_VERIFY_MAX_* limits.
bool verify_password(const std::optional<std::string>& hash, std::string_view pw);

// How many Argon2 verifications `verify_password` has run in this process, matching or not
// (the cheap refusals above are not counted): each costs about the same, so tests use it to
// show that a refusal paid the same price whatever was wrong.
std::uint64_t password_verifications();

// SHA-256 of the bytes of `s` as 64 lowercase hexadecimal digits.
std::string sha256(std::string_view s);

// HMAC-SHA-256 of `data` under `key`: the 32 raw bytes.
std::string hmac_sha256(std::string_view key, std::string_view data);

// `n` bytes from the secure random source in URL-safe Base64 without padding (48 characters
// for the default 36 bytes). Throws std::runtime_error when the source fails.
std::string new_token(std::size_t n = 36);

// The password fingerprint: the first 16 hexadecimal digits of the SHA-256 of the password
// hash, "|" and the PIN hash, each empty when the user has none. Any change of either hash
// changes it, which ends every access token issued before.
std::string parola_izi(std::string_view password_hash, std::string_view pin_hash);

}  // namespace market::core
