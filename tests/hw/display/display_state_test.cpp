/*
 * Checks the customer display state, one value shared by the whole process: how an update merges
 * into it, which keys it accepts, and that concurrent readers get a consistent copy.
 */
#include "market/hw/display/display_state.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "market/core/time/wall_clock.hpp"

namespace market::hw {
namespace {

using nlohmann::json;

class DisplayState : public ::testing::Test {
 protected:
  // The state outlives a test, so it is reset on both sides, and the fixed clock is removed
  // afterwards.
  void SetUp() override { reset_display_state(); }
  void TearDown() override {
    reset_display_state();
    core::set_wall_clock(nullptr);
  }
};

TEST_F(DisplayState, StartsEmptyAndKeepsWhatAnUpdateDoesNotName) {
  EXPECT_EQ(
      get_display_state(),
      json({{"lines", json::array()}, {"total", 0}, {"discount", 0}, {"message", ""}, {"at", 0}}));
  core::set_wall_clock([] { return std::int64_t{1794121200250}; });
  const json basket = {{"name", "Ekmek"}, {"total", 1000}};
  set_display_state({{"lines", {basket}}, {"total", 1000}, {"shop", "Bakkal"}, {"kasa", 1}});
  // Keys left out keep their values, while an explicit null is stored as null. The unknown key
  // "kasa" from the first update is dropped. `at` is in seconds: 1794121200250 ms gives
  // 1794121200.25.
  const json after = set_display_state({{"message", "Bir dakika"}, {"discount", nullptr}});
  EXPECT_EQ(after, json({{"lines", {basket}},
                         {"total", 1000},
                         {"discount", nullptr},
                         {"message", "Bir dakika"},
                         {"shop", "Bakkal"},
                         {"at", 1794121200.25}}));
  EXPECT_EQ(get_display_state(), after);
}

// Every update names its basket's size in `total`: a reader that saw lines of one update and
// the total of another would see them disagree.
TEST_F(DisplayState, ReadersNeverSeeHalfAnUpdate) {
  std::atomic<bool> done = false;
  std::atomic<int> mixed = 0;
  std::vector<std::thread> threads;
  for (int w = 1; w <= 4; ++w) {
    threads.emplace_back([w] {
      for (int i = 0; i < 300; ++i) {
        const int size = (w * 7 + i) % 13;
        set_display_state({{"lines", json(std::vector<int>(size, w))}, {"total", size}});
      }
    });
  }
  threads.emplace_back([&] {
    while (!done) {
      const json seen = get_display_state();
      if (seen["lines"].size() != seen["total"].get<std::size_t>()) ++mixed;
    }
  });
  // Joins the writers alone. The reader is the last thread and loops until `done`, so joining it
  // here would never return.
  for (std::size_t i = 0; i + 1 < threads.size(); ++i) threads[i].join();
  done = true;
  threads.back().join();
  EXPECT_EQ(mixed, 0);
}

}  // namespace
}  // namespace market::hw
