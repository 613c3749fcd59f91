#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "market/db/row.hpp"
#include "market/services/common/context.hpp"

// The price history of products: one `price_history` row per change of `sale_price`,
// `sale_price2`, `buy_price` or `label_price`.
namespace market::services {

// Records that `field` of `product` went from `old_value` to `new_value`, with the first 120
// characters of `reason` and the context's user name; nothing when the two are equal. Queued
// in the context's session, committed with the caller's operation.
void record_price_change(Ctx& ctx, const db::Row& product, std::string_view field,
                         std::int64_t old_value, std::int64_t new_value,
                         std::string_view reason = "");

// The product's 200 newest history rows, newest `created_at` first, every column. For a
// context without `price.view_cost`, `old` and `new` of `buy_price` rows are null: the
// purchase price stays hidden from those who may not see it.
nlohmann::json price_history(Ctx& ctx, const std::string& product_id);

}  // namespace market::services
