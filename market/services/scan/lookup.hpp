#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "market/db/row.hpp"
#include "market/services/common/context.hpp"

// Finding a product from whatever the till's scanner sent: a barcode or the shop's own code,
// a GS1 element string, or the label of a weighing scale.
namespace market::services {

struct ScanResult {
  db::RowPtr product;   // nullptr when nothing matched
  nlohmann::json info;  // the GS1 parse record; `scale` (the label) when a scale label matched
};

// Looks `code` up in this order: the GS1 record's lookup keys (`gtin` then `ean13`, or the
// cleaned `barcode`), each against `barcode`, `gtin` and `code` of the organisation's
// non-deleted products in any branch, active or not; then `code` as a scale label under the
// branch's scale settings (defaults without a branch), matched by PLU among the scale items,
// an amount label given the quantity its price buys. A code that matches nothing is no
// error. Throws what `branch_scale_settings` throws for a missing branch. Reads only.
ScanResult find_product_by_code(Ctx& ctx, std::string_view code);

// The reply of GET /api/scan: {found: false, info} or {found: true, product, info}, the
// product with every column, `stock` (thousandths in the default warehouse, 0 without
// movements) and `lots` (in that warehouse, first expiry first), its purchase prices null
// unless the context sees costs. A found product in a shop without a warehouse throws
// core::BizError "Depo tanımlı değil (Ayarlar → Depolar)". Reads only.
nlohmann::json scan(Ctx& ctx, std::string_view code);

}  // namespace market::services
