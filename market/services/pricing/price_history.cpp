/*
 * Writes and reads the log of price changes. Writers such as bulk_update pass the old and new
 * value and commit themselves, since nothing here commits. Reading returns the latest changes of
 * one product and hides cost figures from users without the permission.
 */
#include "market/services/pricing/price_history.hpp"

#include "market/core/text/utf8.hpp"
#include "market/db/models/master.hpp"

namespace market::services {

void record_price_change(Ctx& ctx, const db::Row& product, std::string_view field,
                         std::int64_t old_value, std::int64_t new_value, std::string_view reason) {
  // Callers may report a price that stayed the same; no record is made for it.
  if (old_value == new_value) return;
  ctx.create(db::models::price_history(), {{"product_id", product.id()},
                                           {"field", field},
                                           {"old", old_value},
                                           {"new", new_value},
                                           {"reason", core::first_chars(reason, 120)},
                                           {"user_name", ctx.user_name}});
}

nlohmann::json price_history(Ctx& ctx, const std::string& product_id) {
  const bool sees_cost = ctx.perms.contains("price.view_cost");
  nlohmann::json rows = nlohmann::json::array();
  // `seq` orders the changes of one flush, which share their `created_at`.
  for (const db::RowPtr& row : ctx.q(db::models::price_history(), false)
                                   .where("product_id", product_id)
                                   .order_by("created_at", db::Order::desc)
                                   .order_by("seq", db::Order::desc)
                                   .limit(200)
                                   .all()) {
    nlohmann::json out = to_dict(*row);
    // Without price.view_cost the entry stays in the list with its date and reason, but both
    // amounts become null. Only buy_price is masked; sale prices remain visible.
    if (!sees_cost && row->text("field") == "buy_price") out["old"] = out["new"] = nullptr;
    rows.push_back(std::move(out));
  }
  return rows;
}

}  // namespace market::services
