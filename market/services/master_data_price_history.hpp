#pragma once

#include <cstdint>
#include <string_view>

#include "market/db/row.hpp"
#include "market/services/context.hpp"

namespace market::services {

// Records a change of one price of `product` (`field` is "sale_price", "sale_price2",
// "buy_price" or "label_price"; an absent price counts as 0): when `old_price` and
// `new_price` differ, a `price_history` row with the product's id, both prices, the first
// 120 characters of `reason` and the context's user name is queued in the context. Does not
// commit: the caller's operation carries it.
void record_price_change(Ctx& ctx, const db::Row& product, std::string_view field,
                         std::int64_t old_price, std::int64_t new_price,
                         std::string_view reason = "");

}  // namespace market::services
