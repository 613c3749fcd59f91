#include "market/core/time/local_time.hpp"

#include <gtest/gtest.h>

#include "market/core/time/wall_clock.hpp"

namespace market::core {
namespace {

TEST(LocalTime, IsIstanbulWallClockTimeWithoutFractionOrOffset) {
  const struct {
    std::int64_t utc_ms;
    std::string local;
  } cases[] = {
      {0, "1970-01-01T02:00:00"},                  // EET before the zone's later changes
      {1'700'000'000'999, "2023-11-15T01:13:20"},  // UTC+3 all year since 2016
      {1'735'678'799'000, "2024-12-31T23:59:59"},  // just before midnight local
      {1'735'678'800'000, "2025-01-01T00:00:00"},  // 21:00 UTC is already the next day
      {-1, "1970-01-01T01:59:59"},                 // before the epoch rounds down, not up
  };
  for (const auto& c : cases) EXPECT_EQ(local_time_of(c.utc_ms), c.local) << c.utc_ms;
}

TEST(LocalTime, TodayAndNowFollowTheProgramsClock) {
  set_wall_clock([] { return std::int64_t{1'735'678'800'000}; });
  EXPECT_EQ(now_local(), "2025-01-01T00:00:00");
  EXPECT_EQ(today(), "2025-01-01");
  set_wall_clock(nullptr);
}

}  // namespace
}  // namespace market::core
