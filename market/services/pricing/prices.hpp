#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "market/db/row.hpp"
#include "market/services/common/context.hpp"

// What a product costs for a customer: the product's two price levels (`sale_price`, level
// 1, cash; `sale_price2`, level 2, term, 0 meaning level 1's price) and the named price lists
// (`price_lists`), which derive a price from a base price by a percentage (`oran`) or give
// fixed prices per product that fall back to the percentage rule (`sabit`). All prices are
// VAT-inclusive kuruş.
namespace market::services {

// A named price list that may be used: it exists in the context's organisation, is not
// deleted and is active.
struct PriceListRule {
  std::string id;
  std::string kind;  // "oran" or "sabit"
  std::string base;  // "pesin" (sale_price), "vadeli" (sale_price2, else sale_price), "alis"
  double percent = 0;
  // Product id → the list's fixed price, for the items whose price is not 0.
  std::map<std::string, std::int64_t> fixed;
};

// The list's fixed prices that are not 0 by product id, of `product_id` only when given.
// When sync has left two items for one product, the older one counts.
std::map<std::string, std::int64_t> fixed_prices(Ctx& ctx, const std::string& price_list_id,
                                                 const std::optional<std::string>& product_id);

// The list `price_list_id` when it may be used, else nullopt (no id, or a missing, foreign,
// deleted or inactive list: never an error). Loads the fixed prices of `product_id` only,
// when given.
std::optional<PriceListRule> usable_price_list(
    Ctx& ctx, const std::optional<std::string>& price_list_id,
    const std::optional<std::string>& product_id = std::nullopt);

// The price of `product` at level `price_list` under `rule` (none: the product's own
// prices). A `sabit` rule's fixed price wins; otherwise base × (1 + percent ÷ 100) in exact
// decimal arithmetic (the percentage through its shortest text), rounded half away from
// zero. Without a rule: `sale_price2` at level 2 when it is not 0, else `sale_price`. Pure.
std::int64_t price_under(const db::Row& product, std::int64_t price_list,
                         const PriceListRule* rule);

// The product's current sale price at level `price_list` and under the named list, when it
// may be used (one query for the list and one for its item of this product).
std::int64_t resolve_price(Ctx& ctx, const db::Row& product, std::int64_t price_list = 1,
                           const std::optional<std::string>& price_list_id = std::nullopt);

// Product id → `resolve_price` at level 1 under the named list, for every active product of
// the organisation. An unknown list gives every product its `sale_price`.
std::map<std::string, std::int64_t> list_prices(Ctx& ctx,
                                                const std::optional<std::string>& price_list_id);

// The price level and named list a sale uses.
struct SalePriceLists {
  std::int64_t price_list = 1;
  std::optional<std::string> price_list_id;
};

// The level is the request's, else the party's, else 1; the named list the request's (an
// empty text counts as none), else the party's, else none. A request that names a level or
// a list other than the party's own (without a party: other than level 1 and no list) needs
// `sale.discount`, since it may be cheaper than the customer's price: without it the
// permission error of Ctx::need. `party` may be null (the retail customer).
SalePriceLists choose_price_lists(const Ctx& ctx, std::optional<std::int64_t> requested_level,
                                  const std::optional<std::string>& requested_list_id,
                                  const db::Row* party);

}  // namespace market::services
