#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

// Changing the price of many products at once.
namespace market::services {

struct BulkPriceRequest {
  std::string field = "sale_price";  // "sale_price2", "buy_price", "label_price"
  std::string mode = "yuzde";        // old × (1 + value ÷ 100); "tutar": old + value lira;
                                     // any other: value lira
  nlohmann::json value;              // a JSON number as sent; null counts as 0
  std::int64_t round_to = 0;         // a kuruş step, 0 for none
  std::optional<std::vector<std::string>> product_ids;  // an empty list selects nothing
  std::string category_id, brand, kind;                 // empty texts filter nothing
  bool apply = false;
};

// Previews or applies a bulk price change over the organisation's active products that the
// request's filters select.
//
// Requires `product.manage`; an unknown field is refused with core::BizError "Geçersiz fiyat
// alanı" and a new price beyond what a price can hold with "Yeni fiyat çok büyük". Every new
// price is computed exactly, rounded half away from zero to kuruş, then to the step, and
// never below 0. With `apply`, each changed price is set and recorded with the reason "Toplu
// güncelleme", the audit entry `toplu_fiyat` "{count} ürün · {field} · {mode} {value}" is
// added and everything commits; without it nothing is stored. Replies {`count`: the
// selected products, `rows`: the first 500 of [{`id`, `name`, `old`, `new`}] by name}.
nlohmann::json bulk_update(Ctx& ctx, const BulkPriceRequest& request);

}  // namespace market::services
