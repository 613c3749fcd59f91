/*
 * Checks that a HeldTime object freezes the program's clock for the thread that made it. The
 * fixture feeds the wall clock from `now`, which the test moves past midnight while scopes are
 * open, so a held reading and a running one give different dates.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "market/core/time/local_time.hpp"
#include "market/core/time/wall_clock.hpp"

namespace market::core {
namespace {

class HeldTimeTest : public testing::Test {
 protected:
  // 2026-11-08 23:59:59.900 in Istanbul.
  static constexpr std::int64_t BEFORE_MIDNIGHT = 1794171599900;
  void SetUp() override {
    set_wall_clock([this] { return now.load(); });
  }
  void TearDown() override { set_wall_clock(nullptr); }
  std::atomic<std::int64_t> now = BEFORE_MIDNIGHT;
};

TEST_F(HeldTimeTest, HeldTimeKeepsOneMomentOnItsThreadOnlyUntilItEnds) {
  {
    const HeldTime outer;
    EXPECT_EQ(today(), "2026-11-08");
    // 23:59:59.900 plus 200 ms is 00:00:00.100 on 9 November.
    now += 200;  // midnight passes
    EXPECT_EQ(today(), "2026-11-08");
    {
      const HeldTime inner;
      now += 1000;
      EXPECT_EQ(wall_ms(), BEFORE_MIDNIGHT) << "an inner scope keeps the outer moment";
    }
    EXPECT_EQ(wall_ms(), BEFORE_MIDNIGHT);
    std::int64_t elsewhere = 0;
    std::thread([&] { elsewhere = wall_ms(); }).join();
    // 200 + 1000 ms were added in all.
    EXPECT_EQ(elsewhere, BEFORE_MIDNIGHT + 1200) << "other threads keep the running clock";
  }
  EXPECT_EQ(today(), "2026-11-09");
}

}  // namespace
}  // namespace market::core
