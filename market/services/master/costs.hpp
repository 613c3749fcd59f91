#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

// Purchase prices and costs are shown only to users holding "price.view_cost"; every other
// reply carries null in their place.
namespace market::services {

// True when the context holds "price.view_cost".
bool sees_cost(const Ctx& ctx);

// `buy_price` and `fx_buy_price`: the purchase prices of a product.
bool is_purchase_price(std::string_view column);

// `product` (a product record) with its purchase prices null unless the context sees costs.
void hide_purchase_prices(const Ctx& ctx, nlohmann::json& product);

// `move` (a stock movement record) with `unit_cost` null unless the context sees costs.
void hide_unit_cost(const Ctx& ctx, nlohmann::json& move);

}  // namespace market::services
