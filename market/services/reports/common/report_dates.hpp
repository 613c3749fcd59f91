#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "market/services/reports/report_result.hpp"

// Calendar arithmetic of the reports and their date ranges. Pure except `report_range` and
// `days_from_today`, which read the program's clock (Istanbul date).
namespace market::services {

// The longest period in days a report looks back or ahead: a hundred years.
inline constexpr std::int64_t MAX_REPORT_DAYS = 36500;

// `asked` days, `own_default` when 0, kept between 1 and MAX_REPORT_DAYS so that no period
// leaves the calendar or divides by zero.
std::int64_t report_days(std::int64_t asked, std::int64_t own_default);

// `date` (a calendar date) moved `n` days (back for negative n), as YYYY-MM-DD. Requires the
// result to stay within the years 1 to 9999 (std::invalid_argument otherwise).
std::string days_after(std::string_view date, std::int64_t n);

// Days from today to `date`: negative when it lies in the past; none when `date` is not a
// calendar date.
std::optional<std::int64_t> days_from_today(std::string_view date);

struct DateRange {
  std::string from;  // YYYY-MM-DD
  std::string to;    // YYYY-MM-DD, the whole day included

  // "{from} – {to}", as titles show the range.
  std::string text() const;
  // The last date-time text of the range: `to` followed by "T99".
  std::string end() const { return to + "T99"; }
};

// `params.from` or the first day of the current month; `params.to` or today.
DateRange report_range(const ReportParams& params);

}  // namespace market::services
