#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

namespace market::services {

// The most documents one order list returns.
inline constexpr std::int64_t MAX_ORDER_ROWS = 1000;

struct OrderFilter {
  std::string type = "teklif";  // documents of this type only
  std::string status;           // empty: any; "acik": acik, kismi or onaylandi; else exactly
  std::string q;                // contained in the number or the party name, any case
};

// The live documents of the filter's type that the context's branch sees, newest first (by
// date, then by creation), at most MAX_ORDER_ROWS, each with every column. Reads only.
nlohmann::json list_orders(Ctx& ctx, const OrderFilter& filter);

}  // namespace market::services
