#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Access tokens: JSON Web Tokens (RFC 7519) signed with HMAC-SHA-256 ("HS256") under
// `settings().jwt_secret`, which is read at every call, so replacing the key ends every
// session at once. Claims: `sub` (user id), `org` (organisation or null), `role`, `br`
// (branch limit or null), `iat` and `exp` (whole seconds since the Unix epoch, from
// `core::wall_ms()`) and `pv` (password fingerprint). Both functions are safe to call from
// any thread at once.
namespace market::core {

// Lifetime of an access token in seconds (12 hours); there is no refresh token.
inline constexpr std::int64_t ACCESS_TTL = 43'200;

// Tokens longer than this are refused unread; the tokens made here stay far below it.
inline constexpr std::size_t MAX_TOKEN_BYTES = 8'192;

// A signed token valid from now for ACCESS_TTL seconds. Throws std::runtime_error when the
// signing key is empty, since anyone could then sign tokens.
std::string make_jwt(std::string_view user_id, const std::optional<std::string>& org_id,
                     std::string_view role,
                     const std::optional<std::string>& branch_id = std::nullopt,
                     std::string_view pv = "");

// The claims of `token` when it is three canonical URL-safe Base64 parts, its header names
// `alg` "HS256", its signature matches under the current key (compared in constant time),
// its payload is a JSON object and its integer `exp` lies after now. Nullopt, never an
// exception, for anything else: empty, malformed, oversized, tampered, signed with another
// key or another algorithm (including "none"), without `exp`, or expired. An empty signing
// key accepts no token.
std::optional<nlohmann::json> read_jwt(std::string_view token);

}  // namespace market::core
