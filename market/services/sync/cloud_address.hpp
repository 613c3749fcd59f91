#pragma once

#include <string>
#include <string_view>

namespace market::services {

// The operator's own domain: every https address under it is one of the operator's clouds.
inline constexpr std::string_view OPERATOR_DOMAIN = "tavilor.com.tr";

// `address` without its trailing "/" characters.
std::string trim_cloud_address(std::string_view address);

// Whether the shop computer may talk to the cloud at `address` (trailing "/" ignored): the
// configured cloud address; "https://" followed by labels of lowercase letters, digits and
// "-", each ending in ".", and then OPERATOR_DOMAIN with nothing after it; or, except in the
// packaged desktop build, "http://127.0.0.1" or "http://localhost" with an optional port.
bool izinli_bulut(std::string_view address);

}  // namespace market::services
