/*
 * Recomputes lira prices from foreign-currency ones. The rate record is read once, before the
 * loop, so all products in a run are priced from the same rates, and a single commit at the end
 * covers the prices, their history and the audit entry.
 */
#include "market/services/fx/prices.hpp"

#include <fmt/format.h>

#include "market/core/decimal.hpp"
#include "market/db/models/master.hpp"
#include "market/services/fx/rates.hpp"
#include "market/services/pricing/price_history.hpp"

namespace market::services {

std::int64_t lira_of(std::int64_t fx_amount, double rate) {
  // 1 at 34.5 gives 35 and -1 gives -35; the rounding in party.cpp, to even, would give 34 for the
  // first.
  return (core::Decimal::of(fx_amount) * core::Decimal::of_double(rate))
      .round(core::Rounding::half_away_from_zero);
}

std::int64_t update_product_prices(Ctx& ctx) {
  ctx.need("product.manage");
  const nlohmann::json record = rates(ctx);
  std::int64_t updated = 0;
  for (const db::RowPtr& product : ctx.q(db::models::products(), false)
                                       .where("fx_auto", true)
                                       .where("fx_code", db::Cmp::ne, "")
                                       .order_by("name")
                                       .all()) {
    const std::string code = product->text("fx_code");
    // Looked up before either price is checked, so a product whose foreign prices are both 0 still
    // needs a rate. A throw here leaves before the commit.
    const double r = rate_in(record, code);
    const std::int64_t fx_price = product->integer("fx_price");
    const std::int64_t old_price = product->integer("sale_price");
    const std::int64_t new_price = lira_of(fx_price, r);
    if (fx_price != 0 && new_price != old_price) {
      record_price_change(ctx, *product, "sale_price", old_price, new_price,
                          fmt::format("Kur güncellemesi {} {:.4f}", code, r));
      product->set("sale_price", new_price);
      ++updated;
    }
    // Independent of the sale price: a product can have its buying price updated without adding to
    // the count.
    if (product->integer("fx_buy_price") != 0) {
      product->set("buy_price", lira_of(product->integer("fx_buy_price"), r));
    }
  }
  ctx.audit("kur_fiyat", "products", "",
            fmt::format("{} ürünün fiyatı kurla güncellendi", updated));
  ctx.db.commit();
  return updated;
}

}  // namespace market::services
