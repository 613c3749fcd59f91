/*
 * Reduces the register settings to a brand key and creates the matching driver, or throws with the
 * brand's display name. The choice rests on the keys compared here and not on the table's `ready`
 * flag, so a new driver needs a branch here too.
 */
#include "market/hw/fiscal/driver_for.hpp"

#include <algorithm>
#include <string>

#include "market/core/errors.hpp"
#include "market/hw/fiscal/brands.hpp"
#include "market/hw/fiscal/external.hpp"
#include "market/hw/fiscal/simulator.hpp"

namespace market::hw {
namespace {

std::string brand_of(const nlohmann::json& okc) {
  if (!okc.is_object()) return "";
  const auto brand = okc.find("brand");
  if (brand == okc.end() || brand->is_null()) return "";
  // A brand of another kind is kept as its JSON text, so the number 5 becomes "5" and ends in the
  // error instead of passing for no register.
  return brand->is_string() ? brand->get<std::string>() : brand->dump();
}

std::string display_name(const std::string& key) {
  const auto known = std::find_if(POS_BRANDS.begin(), POS_BRANDS.end(),
                                  [&](const PosBrand& brand) { return brand.key == key; });
  return known == POS_BRANDS.end() ? key : std::string(known->name);
}

}  // namespace

std::unique_ptr<FiscalDriver> driver_for(const nlohmann::json& okc) {
  const std::string brand = brand_of(okc);
  if (brand.empty() || brand == "yok") return nullptr;
  if (brand == "simulator") return std::make_unique<Simulator>();
  if (brand == "harici") return std::make_unique<External>();
  // For example, "hugin" is reported as "Hugin (GMP-3)".
  throw core::BizError(display_name(brand) +
                       " sürücüsü henüz kurulu değil (üretici entegrasyon kiti gerekli)");
}

}  // namespace market::hw
