/*
 * Does the 64-bit sums of a basket with overflow checks and turns an overflow into a refusal the
 * user can read.
 */
#include "market/services/trade/basket_amounts.hpp"

#include <stdexcept>
#include <string>

namespace market::services {

core::BizError basket_too_large() {
  return core::BizError("Sepet tutarı çok büyük");
}

std::int64_t add_amounts(std::int64_t a, std::int64_t b) {
  std::int64_t sum;
  // The builtin returns true on overflow, so a wrapped sum is never returned: the largest 64-bit
  // value plus 1 throws.
  if (__builtin_add_overflow(a, b, &sum)) throw basket_too_large();
  return sum;
}

std::int64_t subtract_amounts(std::int64_t a, std::int64_t b) {
  std::int64_t difference;
  // Only the range is checked: 5 - 8 gives -3 and passes.
  if (__builtin_sub_overflow(a, b, &difference)) throw basket_too_large();
  return difference;
}

core::LineAmounts line_amounts(std::string_view name, std::int64_t price_kurus,
                               std::int64_t qty_milli, double discount_pct, std::int64_t kdv_rate) {
  try {
    return core::calc_line(price_kurus, qty_milli, discount_pct, kdv_rate);
  } catch (const std::overflow_error&) {
    // The arithmetic error does not name the product, so the name is added here; other exceptions
    // pass through unchanged.
    throw core::BizError(std::string(name) + ": satır tutarı çok büyük");
  }
}

}  // namespace market::services
