/*
 * Converts a date text to a day count, so that the days between two dates are a plain subtraction.
 * 1970-02-01 gives 31 and 1969-12-31 gives -1.
 */
#include "market/services/money/credit/day_numbers.hpp"

#include <charconv>

#include <date/date.h>

#include "market/services/money/payments/payment_schedule.hpp"

namespace market::services {
namespace {

// Ignores the parse result and would return 0 for text without digits, so the date must have
// passed is_iso_date first.
int field(std::string_view text) {
  int n = 0;
  std::from_chars(text.data(), text.data() + text.size(), n);
  return n;
}

}  // namespace

std::optional<std::int64_t> day_number(std::string_view text) {
  if (!is_iso_date(text)) return std::nullopt;
  const date::year_month_day ymd{date::year{field(text.substr(0, 4))},
                                 date::month{static_cast<unsigned>(field(text.substr(5, 2)))},
                                 date::day{static_cast<unsigned>(field(text.substr(8, 2)))}};
  return date::sys_days{ymd}.time_since_epoch().count();
}

}  // namespace market::services
