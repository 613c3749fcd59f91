#pragma once

#include <string>
#include <string_view>

namespace market::core {

// Standard Base64 (RFC 4648 section 4) with padding.
std::string base64_encode(std::string_view bytes);

// URL-safe Base64 (RFC 4648 section 5) without padding.
std::string base64url_encode(std::string_view bytes);

}  // namespace market::core
