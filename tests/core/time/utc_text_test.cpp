/*
 * Checks the UTC text of millisecond timestamps at the edges of four-digit years, after a leap day
 * and just before the epoch, where -1 must round down to 23:59:59.999 of the previous day.
 */
#include "market/core/time/utc_text.hpp"

#include <gtest/gtest.h>

namespace market::core {
namespace {

TEST(IsoUtc, WritesEveryFieldWithItsLeadingZerosAcrossTheWholeRange) {
  const struct {
    std::int64_t ms;
    std::string text;
  } cases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {-1, "1969-12-31T23:59:59.999Z"},
      {1'700'000'000'999, "2023-11-14T22:13:20.999Z"},
      {1'709'251'205'007, "2024-03-01T00:00:05.007Z"},  // the day after a leap day
      {-62'167'219'200'000, "0000-01-01T00:00:00.000Z"},
      {253'402'300'799'999, "9999-12-31T23:59:59.999Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(iso_utc(c.ms), c.text) << c.ms;
}

}  // namespace
}  // namespace market::core
