/*
 * Checks the report arithmetic on 64-bit integers, where quantities are thousandths of a unit and
 * prices are in kurus: stock value, percentage and units sold per day.
 */
#include "market/services/reports/common/report_numbers.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace market::services {
namespace {

// The value is price × quantity / 1000. Both 499.5 and 166.5 are exact halves and go to the even
// neighbours, 500 and 166.
TEST(ReportNumbers, ValuesAtAPriceRoundExactHalvesToTheEvenKurus) {
  struct Case {
    std::int64_t price, qty, value;
  };
  const Case cases[] = {
      {333, 1500, 500},    // 499.5
      {333, 500, 166},     // 166.5
      {1, 2500, 2},        // 2.5
      {1, 3500, 4},        // 3.5
      {-333, 1500, -500},  // a negative stock is valued negatively
      {4400, 18000, 79200}, {0, 5000, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(value_at(c.price, c.qty), c.value) << c.price << " × " << c.qty;
  }
  // Even after dividing by 1000 the result is a thousand times too large for 64 bits, so it must
  // throw, not wrap.
  EXPECT_THROW(value_at(std::numeric_limits<std::int64_t>::max(), 1'000'000), std::overflow_error);
}

// A whole of zero gives 0.0. The largest integers give 100.0, which needs care because part × 100
// does not fit in 64 bits.
TEST(ReportNumbers, PercentagesKeepOneDecimalWithHalvesToEven) {
  struct Case {
    std::int64_t part, whole;
    double percent;
  };
  const Case cases[] = {
      {4255, 11455, 37.1},
      {1, 800, 0.1},         // 0.125
      {3, 800, 0.4},         // 0.375
      {15000, 96000, 15.6},  // 15.625
      {-700, 9500, -7.4},
      {700, -9500, -7.4},
      {-700, -9500, 7.4},
      {5, 0, 0.0},
      {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(), 100.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(percent_of(c.part, c.whole), c.percent) << c.part << " / " << c.whole;
  }
}

TEST(ReportNumbers, DailySalesAreUnitsADayWithTwoDecimals) {
  EXPECT_EQ(units_per_day(2000, 90), 0.02);
  EXPECT_EQ(units_per_day(2000, 180), 0.01);
  EXPECT_EQ(units_per_day(45, 1), 0.04);  // 0.045
  EXPECT_EQ(units_per_day(55, 1), 0.06);  // 0.055
  EXPECT_EQ(units_per_day(0, 30), 0.0);
  EXPECT_EQ(units_per_day(1'000'000, 7), 142.86);
}

}  // namespace
}  // namespace market::services
