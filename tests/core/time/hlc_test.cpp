/*
 * Exercises the text form of hybrid logical clock stamps, milliseconds-counter-node, and the Clock
 * that issues them. The plain tests cover formatting, parsing, validation and text order; the
 * ClockTest fixture replaces the wall clock with the atomic `now`, so each expected stamp can be
 * worked out exactly. A Clock carries its last milliseconds and counter from call to call: tick()
 * issues the next stamp, and receive() merges a peer's stamp into that state, so many expectations
 * count one step for the receive and one for the tick after it.
 */
#include "market/core/time/hlc.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "market/core/time/wall_clock.hpp"

using nlohmann::json;
namespace core = market::core;
namespace hlc = market::core::hlc;

namespace {

constexpr std::int64_t T = 1'700'000'000'000;
constexpr std::int64_t HOUR_MS = 3'600'000;

// Every test that moves time gives the system clock back at its end.
class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The function reads `now` through `this`, so it must be gone before the fixture is destroyed;
    // TearDown sees to that.
    core::set_wall_clock([this] { return now.load(); });
  }
  void TearDown() override { core::set_wall_clock({}); }

  std::atomic<std::int64_t> now{T};
  hlc::Clock clock{"n"};
};

}  // namespace

TEST(HlcFormat, PadsBothNumbersAndNeverCutsThem) {
  struct Case {
    std::int64_t ms, cnt;
    const char* node;
    const char* text;
  };
  // The counter is written in base 36 with at least four digits: 35 is "z", 36 is "10", and
  // MAX_COUNTER is the largest that fits, "zzzz". Larger numbers widen the field instead of losing
  // digits, which breaks text order, so the Clock itself has to stay within four digits.
  const Case cases[] = {
      {0, 0, "x", "0000000000000-0000-x"},
      {T, 35, "srv", "1700000000000-000z-srv"},
      {T, 36, "a", "1700000000000-0010-a"},
      {T, hlc::MAX_COUNTER, "a", "1700000000000-zzzz-a"},
      {T, hlc::MAX_COUNTER + 1, "a", "1700000000000-10000-a"},
      {12'345'678'901'234, 0, "h-1", "12345678901234-0000-h-1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hlc::fmt(c.ms, c.cnt, c.node), c.text);
  }
  // A minus sign would be read as a separator when the text is parsed back, so negative numbers
  // are refused.
  EXPECT_THROW(hlc::fmt(-1, 0, "x"), std::invalid_argument);
  EXPECT_THROW(hlc::fmt(T, -1, "x"), std::invalid_argument);
}

TEST(HlcParse, SplitsAtTheFirstTwoSeparators) {
  struct Case {
    const char* text;
    std::int64_t ms, cnt;
    const char* node;
  };
  // Text after the second separator belongs to the node, hyphens included. Counter digits may be
  // upper case (00A0 is 10 * 36 = 360), short fields need no padding, and an empty node still
  // parses although valid() refuses it.
  const Case cases[] = {
      {"1700000000000-00A0-a-b", T, 360, "a-b"},
      {"1700000000000-zzzz-srv", T, hlc::MAX_COUNTER, "srv"},
      {"1700000000000-10000-l1a2b3c4", T, hlc::MAX_COUNTER + 1, "l1a2b3c4"},
      {"5-z-n", 5, 35, "n"},
      {"1700000000000-0000-", T, 0, ""},
  };
  for (const auto& c : cases) {
    const auto stamp = hlc::parse(c.text);
    EXPECT_EQ(stamp.ms, c.ms) << c.text;
    EXPECT_EQ(stamp.cnt, c.cnt) << c.text;
    EXPECT_EQ(stamp.node, c.node) << c.text;
  }
}

TEST(HlcParse, RefusesTextThatIsNotAClockValue) {
  // Besides missing fields, these cover what lenient number parsing would let through: a sign, a
  // leading space, a stray character after valid digits, and numbers too large for 64 bits in
  // either field.
  const char* texts[] = {"",
                         "abc",
                         "1700000000000-0000",
                         "-0000-n",
                         "1700000000000--n",
                         "x700000000000-0000-n",
                         "1700000000000-00!0-n",
                         "+1-0-n",
                         " 1-0-n",
                         "99999999999999999999-0-n",
                         "1-zzzzzzzzzzzzzzzzzzzz-n"};
  for (const char* text : texts) {
    EXPECT_THROW(hlc::parse(text), std::invalid_argument) << text;
  }
}

TEST(HlcValid, AcceptsOnlyWellFormedTextWithThirteenDigitsAndANode) {
  // valid() is stricter than parse(): it also refuses an empty node, a milliseconds field that is
  // not thirteen digits long, and one that is all zeros. It takes any JSON value and must answer
  // false for null, numbers, arrays and objects instead of throwing.
  const json refused[] = {nullptr,
                          "",
                          "abc",
                          "170000000000-0000-x",
                          "0000000000000-0000-x",
                          "1700000000000-0000-",
                          "01700000000000-0000-x",
                          1'700'000'000'000,
                          json::array({"1700000000000-0000-x"}),
                          json::object({{"hlc", "1700000000000-0000-x"}})};
  for (const auto& v : refused) {
    EXPECT_FALSE(hlc::valid(v)) << v.dump();
  }
  EXPECT_TRUE(hlc::valid("1700000000000-0000-x"));
  EXPECT_TRUE(hlc::valid("1700000000000-10000-h-1"));
}

TEST(HlcOrder, TextOrderIsClockOrder) {
  // Stamps are compared as plain strings, which works because both numbers are zero-padded and
  // digits sort before lower-case letters. The empty string sorts below every stamp, so it can
  // stand for "no stamp yet".
  const std::vector<std::string> ascending = {
      "",
      "1700000000000-0001-a",
      "1700000000000-0001-b",
      "1700000000000-0002-a",
      "1700000000000-000a-a",
      "1700000000000-zzzz-a",
      "1700000000001-0000-a",
  };
  EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end()));
  // is_sorted accepts equal neighbours; this makes the order strict.
  EXPECT_EQ(std::adjacent_find(ascending.begin(), ascending.end()), ascending.end());
}

TEST_F(ClockTest, TicksWithinOneMillisecondCountUp) {
  EXPECT_EQ(clock.tick(), "1700000000000-0000-n");
  EXPECT_EQ(clock.tick(), "1700000000000-0001-n");
  // A later millisecond restarts the counter at 0.
  now = T + 1;
  EXPECT_EQ(clock.tick(), "1700000000001-0000-n");
}

TEST_F(ClockTest, AWallClockSteppingBackKeepsTheLastMilliseconds) {
  clock.tick();
  now = T - 1000;
  // The milliseconds stay at T and the counter goes on from 0 to 1, so a stamp issued after the
  // step back still sorts above the earlier one.
  EXPECT_EQ(clock.tick(), "1700000000000-0001-n");
  EXPECT_EQ(clock.tick(), "1700000000000-0002-n");
}

TEST_F(ClockTest, AReplacedNodeNamesOnlyLaterStamps) {
  const auto before = clock.tick();
  clock.set_node("h0a1b2c3");
  EXPECT_EQ(clock.node(), "h0a1b2c3");
  EXPECT_EQ(hlc::parse(before).node, "n");
  // Renaming leaves the milliseconds and counter alone: the second stamp has counter 1, not 0.
  EXPECT_EQ(clock.tick(), "1700000000000-0001-h0a1b2c3");
}

TEST_F(ClockTest, ReceiveIgnoresValuesTooFarInTheFuture) {
  clock.receive(hlc::fmt(T + 25 * HOUR_MS, 7, "p"));
  clock.receive(hlc::fmt(T + hlc::MAX_SKEW_MS + 1, 7, "p"));
  // Counter 0 shows that neither call touched the state; an accepted stamp would have moved the
  // milliseconds forward and raised the counter.
  EXPECT_EQ(clock.tick(), "1700000000000-0000-n");
}

TEST_F(ClockTest, ReceiveAbsorbsValuesUpToTheSkewLimit) {
  clock.receive(hlc::fmt(T + 23 * HOUR_MS, 7, "p"));
  // Receiving counter 7 stores 8, and the tick then issues 9.
  EXPECT_EQ(clock.tick(), hlc::fmt(T + 23 * HOUR_MS, 9, "n"));

  hlc::Clock edge("n");
  edge.receive(hlc::fmt(T + hlc::MAX_SKEW_MS, 0, "p"));
  // The limit itself is still accepted, while one millisecond more is ignored in the test above.
  // Counter 0 becomes 1 on receive and 2 on tick.
  EXPECT_EQ(edge.tick(), hlc::fmt(T + hlc::MAX_SKEW_MS, 2, "n"));
}

TEST_F(ClockTest, ReceiveIgnoresTextThatDoesNotParse) {
  clock.tick();
  for (const char* garbage : {"", "abc", "1800000000000-0000", "1800000000000-00!0-p"}) {
    // A parse failure has to stay inside receive(); an exception here would fail the test.
    clock.receive(garbage);
  }
  EXPECT_EQ(clock.tick(), "1700000000000-0001-n");
}

TEST_F(ClockTest, ReceiveTakesTheLargestOfLocalRemoteAndWallTime) {
  struct Case {
    const char* name;
    std::int64_t wall;
    std::string remote;
    std::string next_tick;
  };
  // Every case starts from the local state (T + 2000, 6).
  const Case cases[] = {
      {"same milliseconds: the larger counter", T, hlc::fmt(T + 2000, 9, "p"),
       hlc::fmt(T + 2000, 11, "n")},
      {"local ahead: the local counter", T, hlc::fmt(T + 1500, 30, "p"),
       hlc::fmt(T + 2000, 8, "n")},
      {"remote ahead: the remote counter", T, hlc::fmt(T + 3000, 3, "p"),
       hlc::fmt(T + 3000, 5, "n")},
      {"wall clock ahead of both: counter restarts", T + 5000, hlc::fmt(T + 3000, 3, "p"),
       hlc::fmt(T + 5000, 1, "n")},
      {"wall clock equal to the remote: the remote counter", T + 3000, hlc::fmt(T + 3000, 3, "p"),
       hlc::fmt(T + 3000, 5, "n")},
  };
  for (const auto& c : cases) {
    hlc::Clock local("n");
    now = T;
    // The wall clock is behind this stamp, so the setup takes its milliseconds and stores 5 + 1 =
    // 6.
    local.receive(hlc::fmt(T + 2000, 5, "setup"));
    now = c.wall;
    // The largest milliseconds win. The new counter is one above the largest counter held at those
    // milliseconds, or 0 when the wall clock alone is ahead. For the first case that is max(6, 9)
    // + 1 = 10, and the tick makes it 11.
    local.receive(c.remote);
    EXPECT_EQ(local.tick(), c.next_tick) << c.name;
  }
}

TEST_F(ClockTest, TickCarriesIntoTheMillisecondsInsteadOfAFifthCounterDigit) {
  // Receiving stores MAX_COUNTER - 1, which leaves room for exactly one more tick in this
  // millisecond.
  clock.receive(hlc::fmt(T, hlc::MAX_COUNTER - 2, "p"));
  const auto last_of_ms = clock.tick();
  const auto carried = clock.tick();
  const auto next = clock.tick();
  EXPECT_EQ(last_of_ms, "1700000000000-zzzz-n");
  EXPECT_EQ(carried, "1700000000001-0000-n");
  EXPECT_EQ(next, "1700000000001-0001-n");
  // A five-digit "10000" would sort below "zzzz" at the same milliseconds. Moving to T + 1 with
  // counter 0 keeps the text ascending.
  EXPECT_LT(last_of_ms, carried);
}

TEST_F(ClockTest, ReceiveCarriesLongCountersIntoTheMilliseconds) {
  struct Case {
    const char* name;
    std::int64_t remote_cnt;
  };
  const Case cases[] = {
      {"counter at the limit", hlc::MAX_COUNTER},
      {"five-digit counter of an older peer", hlc::MAX_COUNTER + 1},
      {"largest counter that parses", std::numeric_limits<std::int64_t>::max()},
  };
  for (const auto& c : cases) {
    hlc::Clock local("n");
    const auto remote = hlc::fmt(T, c.remote_cnt, "old");
    // One more than any of these counters does not fit in four digits, so the state becomes (T +
    // 1, 0) and the next tick issues counter 1. For the largest 64-bit counter the addition itself
    // would overflow, so the limit has to be checked before adding.
    local.receive(remote);
    const auto next = local.tick();
    EXPECT_EQ(next, "1700000000001-0001-n") << c.name;
    // Only the thirteen milliseconds digits are compared: once they are larger, the width of the
    // peer's counter no longer matters to the order.
    EXPECT_LT(remote.substr(0, 13), next.substr(0, 13)) << c.name;
  }

  // The local counter at the limit carries too when a remote value ties its milliseconds.
  clock.receive(hlc::fmt(T, hlc::MAX_COUNTER - 1, "p"));
  // The first receive left the local counter at MAX_COUNTER. The tie takes the larger counter, the
  // local one, and adding one carries to (T + 1, 0).
  clock.receive(hlc::fmt(T, 3, "q"));
  EXPECT_EQ(clock.tick(), "1700000000001-0001-n");
}

TEST_F(ClockTest, ConcurrentTicksAreDistinctAndIncreasePerThread) {
  // A wall clock that keeps jumping back and forth, so stamps come from both branches.
  std::atomic<std::int64_t> calls{0};
  core::set_wall_clock([&calls] { return T + (calls.fetch_add(1) % 13); });

  constexpr int THREADS = 8;
  constexpr int TICKS = 2000;
  // Sized before the threads start, so each thread appends to its own inner vector and the outer
  // one is never reallocated under them.
  std::vector<std::vector<std::string>> issued(THREADS);
  std::atomic<bool> done{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([this, &issued, t] {
      issued[t].reserve(TICKS);
      for (int i = 0; i < TICKS; ++i) issued[t].push_back(clock.tick());
    });
  }
  // Names of different lengths are swapped while stamps are being made, so a half-written name
  // would show up in the node check below.
  std::thread renamer([this, &done] {
    for (int i = 0; !done; ++i) clock.set_node(i % 2 ? "a" : "a-longer-node-name");
  });
  std::thread receiver([this, &done] {
    // Remote stamps reach T + 16, beyond the wall clock's highest value of T + 12, so receiving
    // really moves the shared state.
    for (std::int64_t i = 0; !done; ++i) clock.receive(hlc::fmt(T + i % 17, i % 40, "p"));
  });
  for (auto& th : threads) th.join();
  // The two helpers loop until this is set, so it must come before their joins. Setting it after
  // the ticking threads have ended keeps the interference going for all their ticks.
  done = true;
  renamer.join();
  receiver.join();

  // The node is left out of the key: two stamps that differ in name alone would still count as a
  // duplicate.
  std::set<std::pair<std::int64_t, std::int64_t>> seen;
  for (const auto& values : issued) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      ASSERT_TRUE(hlc::valid(values[i])) << values[i];
      if (i > 0) {
        ASSERT_LT(values[i - 1], values[i]);
      }
      const auto stamp = hlc::parse(values[i]);
      EXPECT_TRUE(stamp.node == "n" || stamp.node == "a" || stamp.node == "a-longer-node-name");
      EXPECT_TRUE(seen.emplace(stamp.ms, stamp.cnt).second) << values[i];
    }
  }
}
