/*
 * Decides from one permission whether costs may be shown, and blanks them in JSON replies; stored
 * rows are not touched.
 */
#include "market/services/master/costs.hpp"

namespace market::services {

bool sees_cost(const Ctx& ctx) {
  return ctx.perms.contains("price.view_cost");
}

bool is_purchase_price(std::string_view column) {
  return column == "buy_price" || column == "fx_buy_price";
}

// Assigning through the key also adds it when it is absent.
void hide_purchase_prices(const Ctx& ctx, nlohmann::json& product) {
  if (sees_cost(ctx)) return;
  product["buy_price"] = nullptr;
  product["fx_buy_price"] = nullptr;
}

void hide_unit_cost(const Ctx& ctx, nlohmann::json& move) {
  if (!sees_cost(ctx)) move["unit_cost"] = nullptr;
}

}  // namespace market::services
