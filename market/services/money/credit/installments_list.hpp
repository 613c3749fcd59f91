#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

namespace market::services {

inline constexpr std::int64_t MAX_INSTALMENT_ROWS = 2000;

// The organisation's instalments (every branch, not deleted), of `party_id` when it is not
// empty, only the open ones (`paid` < `amount`) when `open_only`: by due date, then party and
// number, at most MAX_INSTALMENT_ROWS, each with every column and `party_name` (empty for a
// deleted or unknown party). Needs no permission. Reads only.
nlohmann::json list_installments(Ctx& ctx, const std::string& party_id, bool open_only);

}  // namespace market::services
