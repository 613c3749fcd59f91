#include "market/services/sales_input.hpp"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "market/core/ascii.hpp"
#include "market/core/money.hpp"

namespace market::services {
namespace {

std::int64_t integer_text(const std::string& raw) {
  const std::string text = core::trim(raw);
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') ++first;
  std::int64_t out = 0;
  const auto [end, error] = std::from_chars(first, last, out);
  if (error != std::errc() || end != last || first == last) {
    throw std::invalid_argument("not a whole number: " + raw);
  }
  return out;
}

}  // namespace

std::optional<std::int64_t> whole_number(const nlohmann::json& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(INT64_MAX)) throw std::invalid_argument("number too large");
    return static_cast<std::int64_t>(n);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    // The number arrived as a binary fraction; cutting it off is exact, and 2^63 bounds it.
    const double cut = std::trunc(value.get<double>());
    if (!(std::fabs(cut) < 9223372036854775808.0)) throw std::invalid_argument("number too large");
    return static_cast<std::int64_t>(cut);
  }
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if (core::trim(text).empty()) return std::nullopt;
    return integer_text(text);
  }
  throw std::invalid_argument("not a number: " + value.dump());
}

std::string units_text(std::int64_t qty_milli) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, core::qty_float(qty_milli),
                                    std::chars_format::general, 6);
  return std::string(buffer, result.ptr);
}

}  // namespace market::services
