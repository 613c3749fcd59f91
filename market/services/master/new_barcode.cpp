/*
 * Makes in-shop barcodes by giving the code generator a lookup in the products table, with which
 * it tests its candidates.
 */
#include "market/services/master/new_barcode.hpp"

#include "market/core/codes/identity_numbers.hpp"
#include "market/db/models/master.hpp"

namespace market::services {

bool barcode_in_use(Ctx& ctx, const std::string& barcode) {
  return ctx.q(db::models::products(), /*branch=*/false).where("barcode", barcode).first() !=
         nullptr;
}

// The lambda holds `ctx` by reference and is meant for this call only.
std::string new_barcode(Ctx& ctx) {
  return core::codes::new_internal_ean13(
      [&ctx](const std::string& barcode) { return barcode_in_use(ctx, barcode); });
}

}  // namespace market::services
