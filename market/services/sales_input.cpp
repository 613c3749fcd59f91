/*
 * Turns the loosely typed numbers of a request into optional integers and writes stock quantities
 * as short text.
 */
#include "market/services/sales_input.hpp"

#include <charconv>

#include "market/core/ascii.hpp"
#include "market/core/json_numbers.hpp"
#include "market/core/money.hpp"

namespace market::services {

std::optional<std::int64_t> integer_or_none(const nlohmann::json& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_string() && core::trim(value.get_ref<const std::string&>()).empty()) {
    return std::nullopt;
  }
  return core::integer_part(value);
}

std::string units_text(std::int64_t qty_milli) {
  // to_chars adds no terminator, so the string ends at the returned pointer; six significant
  // digits in general form cannot fill 32 characters.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, core::qty_float(qty_milli),
                                    std::chars_format::general, 6);
  return std::string(buffer, result.ptr);
}

}  // namespace market::services
