/*
 * Does the reports' date arithmetic by turning a date text into a day number, adding or
 * subtracting, and formatting the result back where a date is wanted.
 */
#include "market/services/reports/common/report_dates.hpp"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include <fmt/format.h>

#include "market/core/time/local_time.hpp"
#include "market/services/money/credit/day_numbers.hpp"

namespace market::services {
namespace {

namespace chr = std::chrono;

}  // namespace

// With a default of 30, asking for 0 gives 30, -5 gives 1 and 50000 gives 36500.
std::int64_t report_days(std::int64_t asked, std::int64_t own_default) {
  return std::clamp<std::int64_t>(asked == 0 ? own_default : asked, 1, MAX_REPORT_DAYS);
}

std::string days_after(std::string_view date, std::int64_t n) {
  const std::optional<std::int64_t> start = day_number(date);
  if (!start) throw std::invalid_argument("not a date: " + std::string(date));
  // Counting in days lets the calendar types handle month ends and leap years: 2024-02-28 plus 2
  // gives 2024-03-01.
  const chr::year_month_day ymd{chr::sys_days(chr::days(*start + n))};
  const int year = static_cast<int>(ymd.year());
  if (year < 1 || year > 9999) throw std::invalid_argument("date out of range");
  return fmt::format("{:04}-{:02}-{:02}", year, static_cast<unsigned>(ymd.month()),
                     static_cast<unsigned>(ymd.day()));
}

std::optional<std::int64_t> days_from_today(std::string_view date) {
  const std::optional<std::int64_t> day = day_number(date);
  if (!day) return std::nullopt;
  return *day - *day_number(core::today());
}

std::string DateRange::text() const {
  return from + " – " + to;
}

DateRange report_range(const ReportParams& params) {
  const std::string today = core::today();
  // The first eight characters of "2024-05-17" are "2024-05-", so the default start is
  // "2024-05-01".
  return {params.from.empty() ? today.substr(0, 8) + "01" : params.from,
          params.to.empty() ? today : params.to};
}

}  // namespace market::services
