/*
 * Converts a lira amount into a foreign currency with a single rounding. The rate is broken into
 * an integer coefficient and a power of ten, the amount is scaled by that power, and the division
 * by the coefficient rounds once.
 */
#include "market/services/money/payments/payment_shadow.hpp"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string_view>

#include "market/core/decimal.hpp"

namespace market::services {
namespace {

// rate = coefficient × 10^-scale, read off the shortest text of the rate.
struct Exact {
  std::int64_t coefficient = 0;
  // Negative when the text has a positive exponent larger than its count of decimals.
  int scale = 0;
};

// "32.5" gives 325 with scale 1, and "1e-05" gives 1 with scale 5. Signs and non-finite texts are
// not handled, so the caller must refuse such rates first.
Exact exact_of(double rate) {
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, rate);
  const std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
  Exact out;
  bool after_point = false;
  std::size_t i = 0;
  for (; i < text.size() && text[i] != 'e'; ++i) {
    if (text[i] == '.') {
      after_point = true;
      continue;
    }
    // The shortest form of a double has at most 17 significant digits: this cannot overflow.
    out.coefficient = out.coefficient * 10 + (text[i] - '0');
    if (after_point) ++out.scale;
  }
  if (i < text.size()) {
    int exponent = 0;
    const char* from = text.data() + i + 1;
    // from_chars does not accept a leading plus sign.
    if (*from == '+') ++from;
    std::from_chars(from, text.data() + text.size(), exponent);
    out.scale -= exponent;
  }
  return out;
}

}  // namespace

std::int64_t shadow_amount(std::int64_t kurus, double rate) {
  if (!std::isfinite(rate) || !(rate > 0)) throw std::invalid_argument("exchange rate not above 0");
  const Exact r = exact_of(rate);
  // 1000 kuruş at 32.5 is 1000 × 10 ÷ 325 = 30.77, which rounds to 31.
  return core::Decimal::of(kurus).shifted(r.scale).round_div(r.coefficient,
                                                             core::Rounding::half_even);
}

}  // namespace market::services
