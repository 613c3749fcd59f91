#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "market/services/common/context.hpp"
#include "market/services/common/movement_sums.hpp"

namespace market::services {

// Product id → its lot records in `warehouse_id` (as `lots_of` gives them: summed per lot and
// expiry, first expiry first, zero sums left out), for the products in `product_ids`, or for
// every product with stock there when `product_ids` is nullopt. A handful of queries whatever
// the number of products. Reads only.
std::map<std::string, std::vector<Lot>> warehouse_lots(
    Ctx& ctx, const std::string& warehouse_id,
    const std::optional<std::vector<std::string>>& product_ids);

}  // namespace market::services
