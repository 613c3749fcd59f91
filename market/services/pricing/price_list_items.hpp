#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

// The fixed prices (`price_list_items`) of a named price list, as the price-list screen
// edits them. A missing, foreign or deleted list is the not-found error built from "Fiyat
// listesi".
namespace market::services {

// {`list`: the list's columns, `rows`: [{`product_id`, `name`, `barcode`, `sale_price`,
// `price` (the fixed price, or 0), `effective` (the level-1 price under this list)}]} over
// the organisation's active products, ordered by name.
nlohmann::json price_list_items(Ctx& ctx, const std::string& price_list_id);

// Saves {`items`: [{`product_id`, `price`}]}: requires `product.manage`; price is the
// integer value (absent 0). An existing item whose price differs is overwritten (0 turns it
// off), a missing one is created unless the price is 0; items are never deleted. Commits
// once; returns the number of items created or changed. A price that is not a number throws
// std::invalid_argument.
std::int64_t save_price_list_items(Ctx& ctx, const std::string& price_list_id,
                                   const nlohmann::json& body);

}  // namespace market::services
