#pragma once

#include <cstdint>

#include "market/services/common/context.hpp"

// Lira prices of products priced in a foreign currency.
namespace market::services {

// `fx_amount` hundredths of a currency at `rate` lira per unit, in kuruş: the exact decimal of
// the rate's shortest text times the amount, rounded half away from zero.
std::int64_t lira_of(std::int64_t fx_amount, double rate);

// For every non-deleted product of the organisation (active or not) with `fx_auto` set and
// an `fx_code`: `sale_price` = `lira_of(fx_price, selling rate)` when `fx_price` is not 0
// (recorded in the price history with the reason "Kur güncellemesi {code} {rate:.4f}" and
// counted when it changes) and `buy_price` = `lira_of(fx_buy_price, selling rate)` when
// `fx_buy_price` is not 0 (neither recorded nor counted). Requires `product.manage`; a
// missing rate aborts the whole update with the `rate_in` error. Audits `kur_fiyat` on
// `products`, commits and returns the number of changed sale prices.
std::int64_t update_product_prices(Ctx& ctx);

}  // namespace market::services
