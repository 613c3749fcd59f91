/*
 * Reads and saves the fixed prices of one named list. Both entry points fetch the list first, so a
 * list that cannot be found stops them before any item is read. The read side pairs stored prices
 * with active products in memory and adds the price each product would really sell at. The save
 * side loads the list's items once, applies the request entry by entry against that map, and
 * commits after the last entry.
 */
#include "market/services/pricing/price_list_items.hpp"

#include <map>

#include "market/core/text/json_numbers.hpp"
#include "market/db/models/master.hpp"
#include "market/services/pricing/prices.hpp"

namespace market::services {
namespace {

db::RowPtr price_list(Ctx& ctx, const std::string& id) {
  return ctx.get(db::models::price_lists(), id, "Fiyat listesi");
}

}  // namespace

nlohmann::json price_list_items(Ctx& ctx, const std::string& price_list_id) {
  const db::RowPtr list = price_list(ctx, price_list_id);
  // Loaded apart from the rule because an inactive list yields no rule. Its stored prices still
  // show as `price`, while `effective` then falls back to `sale_price`.
  const std::map<std::string, std::int64_t> fixed = fixed_prices(ctx, list->id(), std::nullopt);
  const std::optional<PriceListRule> rule = usable_price_list(ctx, list->id());
  nlohmann::json rows = nlohmann::json::array();
  for (const db::RowPtr& product :
       ctx.q(db::models::products(), false).where("active", true).order_by("name").all()) {
    const auto item = fixed.find(product->id());
    rows.push_back({{"product_id", product->id()},
                    {"name", product->text("name")},
                    {"barcode", product->text("barcode")},
                    {"sale_price", product->integer("sale_price")},
                    {"price", item == fixed.end() ? 0 : item->second},
                    {"effective", price_under(*product, 1, rule ? &*rule : nullptr)}});
  }
  return {{"list", to_dict(*list)}, {"rows", std::move(rows)}};
}

std::int64_t save_price_list_items(Ctx& ctx, const std::string& price_list_id,
                                   const nlohmann::json& body) {
  ctx.need("product.manage");
  const db::RowPtr list = price_list(ctx, price_list_id);
  std::map<std::string, db::RowPtr> existing;
  // Items priced 0 are included here, unlike in fixed_prices, so a switched-off item is found and
  // reused instead of getting a second row. Among duplicates try_emplace keeps the first in this
  // order.
  for (const db::RowPtr& item : ctx.q(db::models::price_list_items(), false)
                                    .where("price_list_id", list->id())
                                    .order_by("created_at")
                                    .order_by("seq")
                                    .order_by("id")
                                    .all()) {
    existing.try_emplace(item->text("product_id"), item);
  }
  std::int64_t updated = 0;
  for (const nlohmann::json& given : body.value("items", nlohmann::json::array())) {
    const std::string product_id = given.at("product_id").get<std::string>();
    const std::int64_t price = core::integer_part(given.value("price", nlohmann::json()));
    const auto found = existing.find(product_id);
    if (found != existing.end()) {
      // An unchanged price is neither written nor counted.
      if (found->second->integer("price") == price) continue;
      found->second->set("price", price);
    } else if (price != 0) {
      // The new row joins the map so that a repeated product in the same request updates it.
      // Entries of 500 and then 600 for one product create one row, end at 600 and count as 2.
      existing[product_id] =
          ctx.create(db::models::price_list_items(),
                     {{"price_list_id", list->id()}, {"product_id", product_id}, {"price", price}});
    } else {
      continue;
    }
    ++updated;
  }
  // Reached only when every entry could be read; a malformed one throws before this commit.
  ctx.db.commit();
  return updated;
}

}  // namespace market::services
