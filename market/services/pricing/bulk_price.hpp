#pragma once

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

// Changing the price of many products at once.
namespace market::services {

// Previews or applies a bulk price change. `body`: `field` ("sale_price" by default,
// "sale_price2", "buy_price", "label_price"), `mode` ("yuzde" by default: old × (1 + value ÷
// 100); "tutar": old + value lira; any other: value lira), `value` (a number; absent 0),
// `round_to` (a kuruş step, 0 for none), the filters `product_ids` (a list; an empty list
// selects nothing), `category_id`, `brand` and `kind` (empty texts filter nothing) over the
// organisation's active products, and `apply`.
//
// Requires `product.manage`; an unknown field is refused with core::BizError "Geçersiz fiyat
// alanı"; a value that is not a number throws std::invalid_argument. Every new price is
// computed exactly, rounded half away from zero to kuruş, then to the step, and never below
// 0. With `apply`, each changed price is set and recorded with the reason "Toplu
// güncelleme", the audit entry `toplu_fiyat` "{count} ürün · {field} · {mode} {value}" is
// added and everything commits; without it nothing is stored. Replies {`count`: the
// selected products, `rows`: the first 500 of [{`id`, `name`, `old`, `new`}] by name}.
nlohmann::json bulk_update(Ctx& ctx, const nlohmann::json& body);

}  // namespace market::services
