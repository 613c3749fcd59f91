#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace market::core {

// Decodes URL-safe Base64 without padding (RFC 4648 section 5), the form `base64url_encode`
// writes. Only the canonical text of some byte string is accepted: a character outside the
// URL-safe alphabet (padding "=" and white space included), a length that leaves a single
// character over, or unused trailing bits that are not zero give nullopt. Never throws on
// any input.
std::optional<std::string> base64url_decode(std::string_view text);

}  // namespace market::core
