/*
 * Checks the date arithmetic and the splitting behind a credit plan. add_months moves a calendar
 * date by whole months, and instalment_plan gives each instalment the first date moved on by its
 * position and an equal share of the credit. Text that is not a strict YYYY-MM-DD date is refused
 * with invalid_argument.
 */
#include "market/services/money/payments/payment_schedule.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

namespace market::services {

// Stands in the namespace of Instalment, outside the unnamed one, because googletest finds PrintTo
// by argument-dependent lookup.
void PrintTo(const Instalment& i, std::ostream* out) {
  *out << "{" << i.no << ", " << i.due_date << ", " << i.amount << "}";
}

namespace {

TEST(AddMonths, KeepsTheDayAndClipsItToTheEndOfAShorterMonth) {
  // Each move starts from the original day: two months after 2026-01-31 is 2026-03-31, not the
  // 28th that two single steps would give.
  const struct {
    const char* date;
    std::int64_t n;
    const char* expected;
  } cases[] = {
      {"2026-01-31", 0, "2026-01-31"},   {"2026-01-31", 1, "2026-02-28"},
      {"2028-01-31", 1, "2028-02-29"},   {"2026-01-31", 2, "2026-03-31"},
      {"2026-01-31", 3, "2026-04-30"},   {"2026-11-15", 2, "2027-01-15"},
      {"2026-12-31", 12, "2027-12-31"},  {"2026-03-31", -1, "2026-02-28"},
      {"2026-01-15", -1, "2025-12-15"},  {"2026-01-15", -13, "2024-12-15"},
      {"2026-05-10", 119, "2036-04-10"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(add_months(c.date, c.n), c.expected) << c.date << " + " << c.n;
  }
}

TEST(AddMonths, RefusesTextThatIsNotACalendarDate) {
  for (const char* date : {"", "2026-1-31", "31.01.2026", "2026-02-30", "2026-13-01", "2027-02-29",
                           "0000-01-01", "2026-01-31T10:00:00", "２０２６-01-31"}) {
    EXPECT_FALSE(is_iso_date(date)) << date;
    EXPECT_THROW(add_months(date, 1), std::invalid_argument) << date;
  }
  EXPECT_TRUE(is_iso_date("2028-02-29"));
  // The result would need a fifth year digit.
  EXPECT_THROW(add_months("9999-12-01", 1), std::invalid_argument);
}

TEST(InstalmentPlan, SplitsTheCreditWithTheRemainderOnTheLastInstalment) {
  EXPECT_EQ(instalment_plan(1000, 3, "2026-01-31"),
            (std::vector<Instalment>{
                {1, "2026-01-31", 333}, {2, "2026-02-28", 333}, {3, "2026-03-31", 334}}));
  // 100 / 7 is 14 with 2 left over, so the last pays 16.
  EXPECT_EQ(instalment_plan(100, 7, "2026-06-01").back(), (Instalment{7, "2026-12-01", 16}));
  // A credit smaller than the count gives shares of 0 and puts all of it on the last.
  EXPECT_EQ(
      instalment_plan(2, 3, "2026-06-01"),
      (std::vector<Instalment>{{1, "2026-06-01", 0}, {2, "2026-07-01", 0}, {3, "2026-08-01", 2}}));
  const auto ten_years = instalment_plan(1200001, 120, "2026-01-31");
  ASSERT_EQ(ten_years.size(), 120u);
  // 119 months after January 2026 is December 2035, on the 31st again.
  EXPECT_EQ(ten_years.back(), (Instalment{120, "2035-12-31", 10001}));
}

TEST(InstalmentPlan, ACountNotAboveOneIsOneInstalmentOfTheWholeCredit) {
  for (std::int64_t count : {1, 0, -4}) {
    EXPECT_EQ(instalment_plan(1500, count, "2026-04-30"),
              (std::vector<Instalment>{{1, "2026-04-30", 1500}}))
        << count;
  }
}

TEST(InstalmentPlan, RefusesWhatTheSaleValidatesFirst) {
  EXPECT_THROW(instalment_plan(1000, MAX_INSTALMENTS + 1, "2026-01-31"), std::invalid_argument);
  EXPECT_THROW(instalment_plan(1000, 2, "2026-02-31"), std::invalid_argument);
  EXPECT_THROW(instalment_plan(-1, 2, "2026-01-31"), std::invalid_argument);
}

}  // namespace
}  // namespace market::services
