#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

namespace market::services {

// The audit-log rows the context sees (its branch's and those without a branch), newest
// first, at most `limit` of them with `limit` held between 1 and 2000; every column. Needs
// "reports.view". Reads only.
nlohmann::json audit_rows(Ctx& ctx, std::int64_t limit);

}  // namespace market::services
