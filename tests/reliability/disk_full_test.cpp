#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "tests/reliability/storage_proof.hpp"
#include "tests/reliability/test_disk_shop.hpp"
#include "tests/support/power_cut_disk.hpp"

namespace market::test {
namespace {

using nlohmann::json;

// The disk runs out after this many more writes: at once, or part-way through a sale (its
// claim of the idempotency key, its commit, the reply stored after it, a checkpoint).
constexpr std::uint64_t LAST_MOMENT = 8;

TEST(DiskFull, ASaleThatFindsNoRoomIsRefusedClearlyStoresNothingAndTheNextOneSucceeds) {
  PowerCutDisk& disk = PowerCutDisk::instance();
  std::mt19937 random(7);
  TestDiskShop shop;
  AcknowledgedWrites writes;
  ASSERT_EQ(writes.send(shop.api(), shop.owner(), shop.random_sale(random)).status, 200);
  int refused = 0;
  for (std::uint64_t moment = 0; moment <= LAST_MOMENT; ++moment) {
    SCOPED_TRACE("full after " + std::to_string(moment) + " writes");
    disk.fill_disk_after(moment);
    const ApiReply reply = writes.send(shop.api(), shop.owner(), shop.random_sale(random));
    if (reply.status != 200) {
      ++refused;
      EXPECT_EQ(reply.status, 507);
      EXPECT_EQ(reply.body,
                json({{"detail", "Diskte yer kalmadı; kayıt yapılamadı"}, {"code", "disk_dolu"}}));
    }
    // A refused sale left nothing behind, and every acknowledged one is whole.
    writes.expect_sound(std::nullopt);
    disk.free_space();
    EXPECT_EQ(writes.send(shop.api(), shop.owner(), shop.random_sale(random)).status, 200)
        << "the server did not recover once space was back";
  }
  EXPECT_GT(refused, 0);
  shop.restart();
  writes.expect_sound(std::nullopt);
}

}  // namespace
}  // namespace market::test
