#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <random>

#include "tests/reliability/storage_proof.hpp"
#include "tests/reliability/test_disk_shop.hpp"
#include "tests/support/power_cut_disk.hpp"

namespace market::test {
namespace {

constexpr std::uint32_t SEEDS[] = {11, 23, 37, 41, 53, 67};
// Per seed unless MARKET_POWER_CUTS asks for another number in all (thousands for a long run).
constexpr int CUTS_PER_SEED = 40;
// A cut falls within this many writes and syncs of the power coming back, spread evenly
// over the orders of magnitude: most cut a few sales in, inside a commit or the copy of the
// log into the database that the checkpoint thread makes once the log is long; some let a
// checkpoint finish and the log start again from its beginning.
constexpr double CUT_WITHIN = 600;
// A run of sales the cut never reached would be a layer that stopped counting.
constexpr int MOST_SALES_BEFORE_A_CUT = 500;

int cuts_per_seed() {
  const char* asked = std::getenv("MARKET_POWER_CUTS");
  if (!asked) return CUTS_PER_SEED;
  return std::max(1, std::atoi(asked) / static_cast<int>(std::size(SEEDS)));
}

TEST(PowerCut, NoAcknowledgedSaleIsLostAndNoSaleIsStoredHalf) {
  PowerCutDisk& disk = PowerCutDisk::instance();
  int cuts = 0;
  int cuts_in_checkpoints = 0;
  std::size_t acknowledged = 0;
  for (const std::uint32_t seed : SEEDS) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    TestDiskShop shop;
    AcknowledgedWrites writes;
    for (int round = 0; round < cuts_per_seed() && !HasFailure(); ++round) {
      SCOPED_TRACE("cut " + std::to_string(round));
      disk.cut_at(static_cast<std::uint64_t>(
          std::exp(std::uniform_real_distribution<double>(0, std::log(CUT_WITHIN))(random))));
      std::optional<WriteRequest> unanswered;
      for (int sale = 0; sale < MOST_SALES_BEFORE_A_CUT && !unanswered; ++sale) {
        WriteRequest request = shop.random_sale(random);
        const ApiReply reply = writes.send(shop.api(), shop.owner(), request);
        if (reply.status != 200) {
          ASSERT_TRUE(disk.power_is_off()) << reply.status << " " << reply.body;
          unanswered = std::move(request);
        }
      }
      ASSERT_TRUE(unanswered) << "no cut within " << MOST_SALES_BEFORE_A_CUT << " sales";
      if (disk.cut_in() == shop.database_file()) ++cuts_in_checkpoints;
      shop.restart();
      writes.expect_sound(unanswered);
      ++cuts;
    }
    acknowledged += writes.size();
  }
  std::cout << "power cuts tried: " << cuts << " (" << cuts_in_checkpoints
            << " inside checkpoints), sales acknowledged and checked: " << acknowledged << "\n";
  EXPECT_GT(cuts_in_checkpoints, 0) << "no cut fell while the log was copied into the database";
}

}  // namespace
}  // namespace market::test
