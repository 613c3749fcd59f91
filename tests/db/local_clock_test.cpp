/*
 * Tests how init_local_clock() ties the process-wide hybrid clock to the local database. It takes
 * the node name from the kv table, making and storing one on the first start, and raises the clock
 * to the stored high-water mark so that new stamps sort above old ones.
 */
#include "market/db/local_clock.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "market/core/time/hlc.hpp"
#include "market/core/time/wall_clock.hpp"
#include "market/db/kv.hpp"
#include "market/db/session.hpp"
#include "tests/support/databases.hpp"

namespace market::db {
namespace {

class LocalClockTest : public test::DatabaseTest {
 protected:
  void TearDown() override {
    // The clock outlives the test, so a changed node would leak into later ones.
    core::hlc::clock().set_node("srv");
    test::DatabaseTest::TearDown();
  }

  std::string stored(const char* key) {
    Session s(local());
    return kv_get(s, key);
  }
};

TEST_P(LocalClockTest, FirstStartMakesANodeNameAndLaterStartsKeepIt) {
  use_as_process_database();
  init_local_clock();
  const std::string node = stored("hlc_node");
  EXPECT_TRUE(std::regex_match(node, std::regex("l[0-9a-f]{7}"))) << node;
  EXPECT_EQ(core::hlc::clock().node(), node);

  // Stands in for a fresh process: the second start must bring the name back from the table.
  core::hlc::clock().set_node("srv");
  init_local_clock();
  EXPECT_EQ(stored("hlc_node"), node);
  EXPECT_EQ(core::hlc::clock().node(), node);
}

TEST_P(LocalClockTest, APairedComputerKeepsTheNodeTheCloudGaveIt) {
  {
    Session s(local());
    kv_set(s, "hlc_node", "h0a1b2c3");
    s.commit();
  }
  init_local_clock(local());
  EXPECT_EQ(core::hlc::clock().node(), "h0a1b2c3");
  EXPECT_TRUE(core::hlc::clock().tick().ends_with("-h0a1b2c3"));
}

TEST_P(LocalClockTest, StampsAfterARestartStayAboveTheStoredHighWaterMark) {
  // Before the restart the computer stamped rows with a clock two hours ahead of the wall
  // clock it has now.
  const std::int64_t now = core::wall_ms();
  // Two hours ahead of the wall clock, so a clock started from wall time alone would issue a
  // smaller stamp.
  const std::string last = core::hlc::fmt(now + 2 * 3'600'000, 5, "l0000001");
  {
    Session s(local());
    kv_set(s, HLC_LAST_KEY, last);
    s.commit();
  }
  init_local_clock(local());
  EXPECT_GT(core::hlc::clock().tick(), last);
}

MARKET_BOTH_DATABASES(LocalClockTest);

}  // namespace
}  // namespace market::db
