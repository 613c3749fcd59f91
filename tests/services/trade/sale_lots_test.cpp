/*
 * Checks how a sold quantity is split over a product's lots, the earliest expiry first. Each test
 * books receipts into the fixture's warehouse, reads the lots back with lots_of and passes them to
 * alloc_fefo, which returns the split or refuses the sale. The expected results hold for
 * 2026-11-08 as the current day: a lot dated the day before has expired, one dated that day has
 * not.
 */
#include "market/services/trade/sale_lots.hpp"

#include <gtest/gtest.h>

#include "market/core/errors.hpp"
#include "market/db/models/master.hpp"
#include "market/services/common/movement_sums.hpp"
#include "tests/services/shop_service_fixture.hpp"

namespace market::services {

// Makes a failed comparison readable. It stands outside the unnamed namespace because GoogleTest
// finds it by argument-dependent lookup, which would not look in there.
void PrintTo(const LotGroup& g, std::ostream* out) {
  *out << "{" << g.lot << ", " << g.skt << ", " << g.qty << "}";
}

namespace {

using nlohmann::json;
using Allocations = std::vector<Allocation>;

class AllocFefo : public test::ShopServiceTest {
 protected:
  db::RowPtr product(const json& fields = json::object()) {
    json all = {{"name", "İlaç"}};
    all.update(fields);
    return add(db::models::products(), all);
  }

  // The lots are read anew for every call, so receipts booked between two calls count.
  Allocations alloc(const db::Row& p, std::int64_t qty, const std::string& lot = "",
                    bool negative = false) {
    return alloc_fefo(p, lots_of(*ctx, p.id(), warehouse), qty, lot, negative);
  }
};

// The receipts are booked out of date order. 3000 is made up of 1000 from TODAY, 1500 from SOON
// and 500 from LATE. The second call starts from the same stock, as the first only planned a
// split: 9000 uses up the 8500 that may be sold, the undated lot last, and leaves 500 without a
// lot. EXPIRED is never used.
TEST_P(AllocFefo, TakesTheEarliestUnexpiredLotsFirst) {
  db::RowPtr p = product();
  receive(p->id(), 2000, "LATE", "2027-06-01");
  receive(p->id(), 1500, "SOON", "2026-12-01");
  receive(p->id(), 4000, "UNDATED");
  receive(p->id(), 1000, "EXPIRED", "2026-11-07");
  receive(p->id(), 1000, "TODAY", "2026-11-08");
  EXPECT_EQ(alloc(*p, 3000), (Allocations{{"TODAY", "2026-11-08", 1000},
                                          {"SOON", "2026-12-01", 1500},
                                          {"LATE", "2027-06-01", 500}}));
  EXPECT_EQ(alloc(*p, 9000), (Allocations{{"TODAY", "2026-11-08", 1000},
                                          {"SOON", "2026-12-01", 1500},
                                          {"LATE", "2027-06-01", 2000},
                                          {"UNDATED", "", 4000},
                                          {"", "", 500}}));
}

// Once some stock can be sold, a shortage is no refusal: B gives its 3000 and the other 2000 carry
// no lot.
TEST_P(AllocFefo, SkipsAnExpiredLotAndBooksTheRestWithoutLot) {
  db::RowPtr p = product();
  receive(p->id(), 4000, "A", "2026-11-07");
  receive(p->id(), 3000, "B", "2026-12-08");
  EXPECT_EQ(alloc(*p, 5000), (Allocations{{"B", "2026-12-08", 3000}, {"", "", 2000}}));
}

// Expired stock alone leads to a refusal, but having no stock at all does not. With negative stock
// allowed, the sale is booked without a lot and not on the expired one.
TEST_P(AllocFefo, OnlyExpiredStockIsNotSoldUnlessNegativeStockIsAllowed) {
  db::RowPtr p = product();
  receive(p->id(), 4000, "A", "2026-11-07");
  try {
    alloc(*p, 1000);
    FAIL();
  } catch (const core::BizError& e) {
    EXPECT_EQ(e.msg, "İlaç: elde yalnızca son kullanma tarihi geçmiş parti var. Satılamaz.");
  }
  EXPECT_EQ(alloc(*p, 1000, "", true), (Allocations{{"", "", 1000}}));
  db::RowPtr empty = product();
  EXPECT_EQ(alloc(*empty, 1000), (Allocations{{"", "", 1000}}));
}

// A requested lot is not limited by its stock: B holds 1000 and is given all 5000, with no split.
// An unknown lot is accepted without a date.
TEST_P(AllocFefo, ARequestedLotGivesEverythingUnlessItHasExpired) {
  db::RowPtr p = product();
  receive(p->id(), 1000, "A", "2026-11-07");
  receive(p->id(), 1000, "B", "2027-01-01");
  EXPECT_EQ(alloc(*p, 5000, "B"), (Allocations{{"B", "2027-01-01", 5000}}));
  EXPECT_EQ(alloc(*p, 2000, "NEW"), (Allocations{{"NEW", "", 2000}}));
  try {
    alloc(*p, 1000, "A");
    FAIL();
  } catch (const core::BizError& e) {
    EXPECT_EQ(e.msg, "İlaç: A partisinin son kullanma tarihi geçmiş (2026-11-07). Satılamaz.");
  }
}

// Without lot tracking even a requested lot that exists is ignored.
TEST_P(AllocFefo, AProductWithoutLotTrackingIsOneAllocation) {
  db::RowPtr p = product({{"track_lot", false}});
  receive(p->id(), 1000, "A", "2026-12-01");
  EXPECT_EQ(alloc(*p, 2500, "A"), (Allocations{{"", "", 2500}}));
}

// A has the earlier date but holds -1000. It is passed over, and its deficit is not taken off what
// B can give.
TEST_P(AllocFefo, OversoldLotsAreSkipped) {
  db::RowPtr p = product();
  receive(p->id(), -1000, "A", "2026-11-20");
  receive(p->id(), 2000, "B", "2026-11-30");
  EXPECT_EQ(alloc(*p, 1000), (Allocations{{"B", "2026-11-30", 1000}}));
}

MARKET_BOTH_DATABASES(AllocFefo);

}  // namespace
}  // namespace market::services
