/*
 * Reads optional text from JSON without throwing: find() on a non-object simply returns end().
 */
#include "market/hw/printer/fields.hpp"

namespace market::hw {

std::string text_field(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : "";
}

}  // namespace market::hw
