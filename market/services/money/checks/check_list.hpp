#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

namespace market::services {

inline constexpr std::int64_t MAX_CHECK_ROWS = 2000;

// The organisation's portfolio items of every branch, `status` exactly when it is not empty,
// earliest due first (then oldest recorded), at most MAX_CHECK_ROWS: each item's columns with
// `party_name` (of `party_id`) and `endorsed_name` (of `endorsed_to`), empty when the party
// is unknown. Reads only; needs no permission.
nlohmann::json list_checks(Ctx& ctx, const std::string& status);

}  // namespace market::services
