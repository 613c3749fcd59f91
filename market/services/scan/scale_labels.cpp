/*
 * Ties scale labels to the shop's data: settings from the branch, product by PLU, quantity from
 * the sale price.
 */
#include "market/services/scan/scale_labels.hpp"

#include "market/db/models/master.hpp"
#include "market/services/common/branch.hpp"

namespace market::services {

nlohmann::json branch_scale_settings(Ctx& ctx) {
  return branch_setting(ctx, "terazi");
}

db::RowPtr find_scale_product(Ctx& ctx, const core::scale::Label& label) {
  const auto candidates = ctx.q(db::models::products(), /*branch=*/false)
                              .where("scale_item", true)
                              .where("plu", db::Cmp::ne, "")
                              .all();
  // Compared here and not in the query, because a stored "0012" has to match a label's "12".
  for (const db::RowPtr& product : candidates) {
    if (core::scale::same_plu(product->text("plu"), label.plu)) return product;
  }
  return nullptr;
}

core::scale::Label with_quantity(core::scale::Label label, const db::Row& product) {
  const std::int64_t price = product.integer("sale_price");
  // An amount of 1250 at a sale price of 5000 gives 250, a quarter of a unit. The price test
  // avoids a division by zero.
  if (label.amount && price != 0) label.qty = core::scale::qty_for_amount(*label.amount, price);
  return label;
}

}  // namespace market::services
