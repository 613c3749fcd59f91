#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "market/hw/fiscal/fiscal_driver.hpp"

namespace market::hw {

// The driver of the branch's register settings `okc` (its `brand`; absent settings, an
// absent or empty brand and "yok" mean no register): nullptr for no register, a Simulator for
// "simulator", an External for "harici". Any other brand throws core::BizError "{name}
// sürücüsü henüz kurulu değil (üretici entegrasyon kiti gerekli)", {name} being the brand's
// name in POS_BRANDS or, for a key not in the table, the key itself (a brand that is no text
// is named as its JSON text).
std::unique_ptr<FiscalDriver> driver_for(const nlohmann::json& okc);

}  // namespace market::hw
