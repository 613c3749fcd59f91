#pragma once

#include <string_view>

namespace market::core {

// The one product version: health replies, the versioned static path, crash reports and sync.
inline constexpr std::string_view VERSION = "1.0.1";

// The user-facing product name.
inline constexpr std::string_view PRODUCT_NAME = "Tavilor Vododa";

}  // namespace market::core
