#pragma once

#include <string>

#include "market/services/common/context.hpp"

// The shop's own EAN-13 barcodes for products that carry none.
namespace market::services {

// Whether a non-deleted product of the context's organisation, in any branch, has `barcode`
// as its `barcode` (its `gtin` and `code` are not compared). Reads only.
bool barcode_in_use(Ctx& ctx, const std::string& barcode);

// A new in-shop EAN-13 code that `barcode_in_use` does not know. Nothing is stored: the code
// is reserved only when a product is saved with it. Throws core::BizError "Barkod
// üretilemedi" after 20 codes in use.
std::string new_barcode(Ctx& ctx);

}  // namespace market::services
