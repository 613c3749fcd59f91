#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "market/db/row.hpp"
#include "market/services/common/movement_sums.hpp"
#include "market/services/trade/sale_codes.hpp"

namespace market::services {

// The lots a sale line is taken from; each becomes one stock movement.
using Allocation = LotGroup;

// Allocates `qty` thousandths of `product` to `lots`, the product's lots in the sale's
// warehouse first expiry first (`lots_of`, read before the sale's rows are written, so that
// every line of a sale is allocated against the stock before the sale), with today's
// Istanbul date deciding what has expired:
// - a product without lot tracking: one allocation without lot;
// - a requested `lot`: all of `qty` from that lot, whatever it holds, with its expiry date
//   when the warehouse knows the lot; refused when that date has passed;
// - otherwise the unexpired lots with stock, first expiry first, each giving what it holds,
//   and what they cannot cover as one allocation without lot.
// Refuses (core::BizError) a requested lot that has expired, and, when negative stock is not
// allowed and nothing could be allocated although the warehouse holds expired stock of the
// product, the sale of expired goods.
std::vector<Allocation> alloc_fefo(const db::Row& product, const std::vector<Lot>& lots,
                                   std::int64_t qty, const std::string& lot,
                                   bool negative_stock_allowed);

}  // namespace market::services
