/*
 * Checks a throttle that admits a key once and then refuses it until a full window has passed.
 * Time is passed in by the caller, so the tests need no waiting. The second constructor argument
 * is the table size above which expired keys are dropped.
 */
#include "market/core/security/throttle.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace market::core {
namespace {

constexpr std::int64_t WINDOW = 60'000;

struct Step {
  const char* key;
  std::int64_t at_ms;
  bool admitted;
};

// The steps run in order on one throttle, so each result depends on the steps before it.
struct ThrottleCase {
  const char* rule;
  std::vector<Step> steps;
};

// The window counts from the last admission, not the last attempt: after passing at 60'000, a try
// at 119'000 is only 59'000 later and is refused.
TEST(Throttle, admits_each_key_once_per_window) {
  const ThrottleCase cases[] = {
      {"a repeat within the window is refused, one a window later passes",
       {{"a", 0, true}, {"a", 1, false}, {"a", 59'999, false}, {"a", 60'000, true}}},
      {"a refused repeat does not renew the time",
       {{"a", 0, true}, {"a", 59'000, false}, {"a", 60'000, true}, {"a", 119'000, false}}},
      {"keys are throttled apart", {{"a", 0, true}, {"b", 0, true}, {"a", 10, false}}},
  };
  for (const auto& c : cases) {
    Throttle throttle(WINDOW, 1000);
    for (const auto& step : c.steps) {
      EXPECT_EQ(throttle.admit(step.key, step.at_ms), step.admitted)
          << c.rule << ": " << step.key << " at " << step.at_ms;
    }
  }
}

// At 60'000 the first four keys are exactly one window old and go, while e, 30'000 old, stays and
// is still refused afterwards.
TEST(Throttle, a_large_table_forgets_keys_whose_window_has_passed) {
  Throttle throttle(WINDOW, 3);
  for (const char* key : {"a", "b", "c", "d"}) ASSERT_TRUE(throttle.admit(key, 0));
  EXPECT_EQ(throttle.size(), 4u);  // all still inside the window
  ASSERT_TRUE(throttle.admit("e", 30'000));
  EXPECT_EQ(throttle.size(), 5u);
  ASSERT_TRUE(throttle.admit("f", 60'000));
  EXPECT_EQ(throttle.size(), 2u);  // only e and f are younger than the window
  EXPECT_FALSE(throttle.admit("e", 60'001));
}

// Key a is two windows old but remains, because two entries do not exceed the limit of 3.
TEST(Throttle, a_small_table_is_not_pruned) {
  Throttle throttle(WINDOW, 3);
  ASSERT_TRUE(throttle.admit("a", 0));
  ASSERT_TRUE(throttle.admit("b", 120'000));
  EXPECT_EQ(throttle.size(), 2u);
}

// All 800 calls use time 0, so a second admission could only come from a check and a store that
// are not one atomic step.
TEST(Throttle, threads_racing_on_one_key_get_one_admission) {
  Throttle throttle(WINDOW, 1000);
  std::atomic<int> admitted{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      for (int j = 0; j < 100; ++j) {
        if (throttle.admit("same", 0)) ++admitted;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(admitted.load(), 1);
}

}  // namespace
}  // namespace market::core
