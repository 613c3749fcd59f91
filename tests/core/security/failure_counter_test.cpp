/*
 * Tests a counter that locks a key, such as an address, after too many failures within ten
 * minutes. fail adds an entry at the current clock time, and check throws once the recent entries
 * reach the limit passed in. The fixture replaces the wall clock, so entries age without waiting.
 */
#include "market/core/security/failure_counter.hpp"

#include <gtest/gtest.h>

#include <atomic>

#include "market/core/errors.hpp"
#include "market/core/time/wall_clock.hpp"

namespace market::core {
namespace {

class FailureCounterTest : public ::testing::Test {
 protected:
  std::shared_ptr<std::atomic<std::int64_t>> now =
      std::make_shared<std::atomic<std::int64_t>>(1'700'000'000'000);
  FailureCounter counter;

  void SetUp() override {
    // The lambda holds its own share of the time value, so the clock stays valid as long as it is
    // installed.
    set_wall_clock([n = now] { return n->load(); });
  }
  void TearDown() override { set_wall_clock(nullptr); }

  // The limit belongs to the call and not to the counter, so one key can be tested against several
  // limits. Asking adds no failure.
  bool refused(const std::string& key, std::size_t limit) {
    try {
      counter.check(key, limit);
      return false;
    } catch (const HttpError& e) {
      EXPECT_EQ(e.status, 429);
      EXPECT_EQ(e.detail, "Çok fazla hatalı deneme. 10 dakika sonra tekrar deneyin.");
      return true;
    }
  }
};

TEST_F(FailureCounterTest, TheFailureThatReachesTheLimitLocksTheKey) {
  for (int i = 0; i < 7; ++i) counter.fail("1.2.3.4");
  EXPECT_FALSE(refused("1.2.3.4", 8));
  counter.fail("1.2.3.4");
  EXPECT_TRUE(refused("1.2.3.4", 8));
  EXPECT_FALSE(refused("5.6.7.8", 8));
}

TEST_F(FailureCounterTest, AKeyIsFreeOnceItsOldestCountedFailureAgesOut) {
  counter.fail("k");
  *now += 300'000;
  counter.fail("k");
  EXPECT_TRUE(refused("k", 2));
  *now += 300'000;  // the first failure is exactly 600 s old: still counted
  EXPECT_TRUE(refused("k", 2));
  *now += 1;
  // At 600,001 ms the first failure no longer counts. The second is only half as old, but one is
  // below the limit of 2.
  EXPECT_FALSE(refused("k", 2));
}

TEST_F(FailureCounterTest, ClearingForgetsKeys) {
  counter.fail("a");
  counter.fail("b");
  counter.clear("a");
  EXPECT_FALSE(refused("a", 1));
  EXPECT_TRUE(refused("b", 1));
  // clear_all returns the number of keys it removed, here just "b".
  EXPECT_EQ(counter.clear_all(), 1u);
  EXPECT_FALSE(refused("b", 1));
}

TEST_F(FailureCounterTest, ForgettingDropsOnlyTheFailuresAimedAtOneTarget) {
  counter.fail("1.2.3.4", "hesap:a");
  counter.fail("1.2.3.4", "hesap:b");
  counter.fail("1.2.3.4", "hesap:b");
  counter.forget("1.2.3.4", "hesap:a");
  EXPECT_TRUE(refused("1.2.3.4", 2));
  EXPECT_FALSE(refused("1.2.3.4", 3));
  counter.forget("1.2.3.4", "hesap:b");
  EXPECT_FALSE(refused("1.2.3.4", 1));
  // A key whose last failure is forgotten leaves the table, so nothing is left to count.
  EXPECT_EQ(counter.clear_all(), 0u);
}

TEST_F(FailureCounterTest, AFullTableDropsOnlyKeysWhoseFailuresHaveAgedOut) {
  counter.fail("recent-but-old");
  *now += FailureCounter::WINDOW_MS + 1;
  counter.fail("recent");
  // Adds enough keys to push the table over its clean-up threshold. "recent" and the new keys
  // stay, which gives CLEANUP_ABOVE + 1.
  for (std::size_t i = 0; i < FailureCounter::CLEANUP_ABOVE; ++i)
    counter.fail("k" + std::to_string(i));
  EXPECT_TRUE(refused("recent", 1));
  EXPECT_TRUE(refused("k0", 1));
  // The aged key was removed by the clean-up, not merely ignored: it is gone from the count.
  EXPECT_EQ(counter.clear_all(), FailureCounter::CLEANUP_ABOVE + 1);
}

}  // namespace
}  // namespace market::core
