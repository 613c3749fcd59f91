#include "market/services/reports/common/report_numbers.hpp"

#include "market/core/decimal.hpp"
#include "market/services/returns/line_shares.hpp"

namespace market::services {

std::int64_t value_at(std::int64_t price, std::int64_t qty) {
  return pro_rata(price, qty, 1000);
}

double percent_of(std::int64_t part, std::int64_t whole) {
  if (whole == 0) return 0;
  // The rounding divides by a positive number, so a negative whole gives its sign to part.
  const core::Decimal scaled = core::Decimal::of(whole < 0 ? -part : part).shifted(3);
  const std::int64_t tenths =
      scaled.round_div(whole < 0 ? -whole : whole, core::Rounding::half_even);
  return static_cast<double>(tenths) / 10;
}

double units_per_day(std::int64_t qty, std::int64_t days) {
  const std::int64_t hundredths =
      core::Decimal::of(qty).round_div(days * 10, core::Rounding::half_even);
  return static_cast<double>(hundredths) / 100;
}

}  // namespace market::services
