/*
 * Builds and reads HS256 tokens. Making one signs the encoded header and claims with the
 * configured key. Reading one first looks for it among the tokens already verified, and otherwise
 * checks the signature, then the header, then the claims, and remembers the result. Expiry is
 * tested on both paths, because a remembered token can run out later.
 */
#include "market/core/security/jwt.hpp"

#include <openssl/crypto.h>

#include <limits>
#include <stdexcept>

#include "market/config.hpp"
#include "market/core/security/credentials.hpp"
#include "market/core/security/verified_tokens.hpp"
#include "market/core/text/base64.hpp"
#include "market/core/text/base64_decode.hpp"
#include "market/core/time/wall_clock.hpp"

namespace market::core {
namespace {

using nlohmann::json;

// An absent value becomes an explicit JSON null, so the claim is present in every token.
json nullable(const std::optional<std::string>& text) {
  return text ? json(*text) : json();
}

std::string signature(std::string_view key, std::string_view signing_input) {
  return base64url_encode(hmac_sha256(key, signing_input));
}

// Reads one Base64 part as a JSON object; anything else is nullopt.
std::optional<json> object_part(std::string_view part) {
  const auto text = base64url_decode(part);
  if (!text) return std::nullopt;
  // With exceptions off, malformed text yields a discarded value, which is not an object and so
  // fails the next test.
  json value = json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!value.is_object()) return std::nullopt;
  return value;
}

// One instance for the whole process, created on first use.
VerifiedTokens& verified_tokens() {
  static VerifiedTokens tokens(256);
  return tokens;
}

std::int64_t now_seconds() {
  return wall_ms() / 1000;
}

// A token is valid while now is before `exp`; only an integer `exp` counts.
bool still_valid(const json& exp) {
  constexpr auto int64_max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // An unsigned value above the signed maximum would turn negative when read as int64 (2^63
  // becomes -2^63) and look long expired, so it is answered first as still ahead.
  if (exp.is_number_unsigned() && exp.get<std::uint64_t>() > int64_max) return true;
  return exp.is_number_integer() && exp.get<std::int64_t>() > now_seconds();
}

}  // namespace

std::string make_jwt(std::string_view user_id, const std::optional<std::string>& org_id,
                     std::string_view role, const std::optional<std::string>& branch_id,
                     std::string_view pv) {
  const std::string key = settings().jwt_secret.get();
  if (key.empty()) throw std::runtime_error("empty token signing key");
  // Read once, so exp is exactly ACCESS_TTL after iat.
  const std::int64_t iat = now_seconds();
  const json claims = {{"sub", std::string(user_id)},
                       {"org", nullable(org_id)},
                       {"role", std::string(role)},
                       {"br", nullable(branch_id)},
                       {"iat", iat},
                       {"exp", iat + ACCESS_TTL},
                       {"pv", std::string(pv)}};
  const json header = {{"alg", "HS256"}, {"typ", "JWT"}};
  const std::string signing_input =
      base64url_encode(header.dump()) + "." + base64url_encode(claims.dump());
  return signing_input + "." + signature(key, signing_input);
}

std::optional<json> read_jwt(std::string_view token) {
  if (token.empty() || token.size() > MAX_TOKEN_BYTES) return std::nullopt;
  const std::size_t first = token.find('.');
  const std::size_t last = token.rfind('.');
  // Equal positions mean a single dot, which leaves no room for a payload between header and
  // signature.
  if (first == std::string_view::npos || first == last) return std::nullopt;
  const std::string key = settings().jwt_secret.get();
  if (key.empty()) return std::nullopt;
  // The key is part of the lookup, since a token verified under an earlier key must not be
  // accepted after the key is replaced.
  if (auto claims = verified_tokens().find(token, key)) {
    if (!still_valid(claims->value("exp", json()))) return std::nullopt;
    return claims;
  }

  // The signature is checked before any part is parsed, so unsigned text never reaches the
  // JSON reader.
  const std::string_view signing_input = token.substr(0, last);
  const std::string_view given = token.substr(last + 1);
  const std::string expected = signature(key, signing_input);
  // The sizes must match first, because CRYPTO_memcmp reads expected.size() bytes from both sides.
  if (given.size() != expected.size() ||
      CRYPTO_memcmp(given.data(), expected.data(), expected.size()) != 0) {
    return std::nullopt;
  }

  const auto header = object_part(token.substr(0, first));
  // A missing alg reads as null and is refused. The header never selects the algorithm; the
  // signature above was already computed as HMAC-SHA-256.
  if (!header || header->value("alg", json()) != "HS256") return std::nullopt;
  auto claims = object_part(token.substr(first + 1, last - first - 1));
  if (!claims) return std::nullopt;
  // Reached only once signature, header and payload have passed. Expiry is left out of what is
  // remembered, so an expired but correctly signed token may be stored and is still refused.
  verified_tokens().remember(token, key, *claims);
  if (!still_valid(claims->value("exp", json()))) return std::nullopt;
  return claims;
}

}  // namespace market::core
