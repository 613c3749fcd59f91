/*
 * Checks the day arithmetic of reports: how a requested number of days is settled, and how an ISO
 * date moves by a signed number of days.
 */
#include "market/services/reports/common/report_dates.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace market::services {
namespace {

// Zero means no request and takes the report's own value; other requests are clamped, so -5
// becomes 1.
TEST(ReportDates, DaysFallBackToTheReportsOwnAndStayWithinACentury) {
  struct Case {
    std::int64_t asked, own, days;
  };
  const Case cases[] = {
      {0, 180, 180},
      {0, 90, 90},
      {30, 90, 30},
      {-5, 90, 1},
      {std::numeric_limits<std::int64_t>::min(), 90, 1},
      {36501, 90, MAX_REPORT_DAYS},
      {std::numeric_limits<std::int64_t>::max(), 90, MAX_REPORT_DAYS},
  };
  for (const Case& c : cases) EXPECT_EQ(report_days(c.asked, c.own), c.days) << c.asked;
}

TEST(ReportDates, DaysAreCountedAcrossMonthsYearsAndLeapDays) {
  EXPECT_EQ(days_after("2026-11-08", 113), "2027-03-01");
  EXPECT_EQ(days_after("2026-11-08", -221), "2026-04-01");
  EXPECT_EQ(days_after("2028-02-28", 1), "2028-02-29");
  EXPECT_EQ(days_after("2026-11-08", 0), "2026-11-08");
  // The century from this date has 24 leap days, so 36500 days end 24 days before 2126-11-08.
  EXPECT_EQ(days_after("2026-11-08", MAX_REPORT_DAYS), "2126-10-15");
  EXPECT_THROW(days_after("2026-13-01", 1), std::invalid_argument);
  EXPECT_THROW(days_after("9999-12-31", 1), std::invalid_argument);
}

}  // namespace
}  // namespace market::services
