/*
 * Converts the brand table to an ordered_json object, because plain json would sort the brands by
 * key.
 */
#include "market/hw/fiscal/brands.hpp"

#include <string>

namespace market::hw {

nlohmann::ordered_json pos_brands_json() {
  nlohmann::ordered_json table = nlohmann::ordered_json::object();
  for (const PosBrand& brand : POS_BRANDS) {
    table[std::string(brand.key)] = {{"name", brand.name}, {"ready", brand.ready}};
  }
  return table;
}

}  // namespace market::hw
