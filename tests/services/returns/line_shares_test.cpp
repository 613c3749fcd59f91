/*
 * Checks the splitting of whole amounts without losing a unit: shares_of divides an amount by
 * weights, paid_per_line uses such shares to spread a document's cut over its lines, and pro_rata
 * takes one part of an amount.
 */
#include "market/services/returns/line_shares.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <numeric>

namespace market::services {
namespace {

using Shares = std::vector<std::int64_t>;

// Shares are rounded down first: 557 over 6000 and 5000 gives 303 and 253, and the missing unit
// goes to the first because .82 exceeds .18.
TEST(LineShares, AWholeIsSplitByWeightAndTheLeftoverUnitsGoToTheLargestRemainders) {
  struct Case {
    std::int64_t whole;
    Shares weights, expected;
  };
  const Case cases[] = {
      {557, {6000, 5000}, {304, 253}},     // 303.82 and 253.18
      {550, {6000, 5000}, {300, 250}},     // exact
      {100, {1, 1, 1}, {34, 33, 33}},      // equal remainders: the earlier entry first
      {2, {1, 1, 1}, {1, 1, 0}},           //
      {-557, {6000, 5000}, {-304, -253}},  // a negative whole mirrors a positive one
      {10, {0, -5, 3}, {0, 0, 10}},        // negative weights count as 0
      {7, {0, 0}, {7, 0}},                 // no positive weight: all on the first
      {0, {3, 4}, {0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shares_of(c.whole, c.weights), c.expected) << c.whole;
  }
  EXPECT_TRUE(shares_of(5, {}).empty());
}

TEST(LineShares, SharesOfHugeAmountsStayExact) {
  const std::int64_t big = std::numeric_limits<std::int64_t>::max() / 2;
  // These weights add up to one more than the largest 64-bit integer, and a weight times the
  // amount is far larger still.
  const Shares weights = {big, big - 1, 3};
  const Shares out = shares_of(big, weights);
  EXPECT_EQ(std::accumulate(out.begin(), out.end(), std::int64_t{0}), big);
}

// The lines total 11000 against 10443 paid, so a cut of 557 splits into 304 and 253. The kdv cut
// of 74 is split by the lines' own kdv, 1000 to 455, into 51 and 23.
TEST(LineShares, EachLineIsPaidItsTotalLessItsShareOfTheDocumentCut) {
  const auto paid = paid_per_line({{6000, 1000}, {5000, 455}}, {10443, 1381});
  ASSERT_EQ(paid.size(), 2u);
  EXPECT_EQ(paid[0].total, 5696);
  EXPECT_EQ(paid[0].kdv, 949);
  EXPECT_EQ(paid[1].total, 4747);
  EXPECT_EQ(paid[1].kdv, 432);
}

TEST(LineShares, AProRataPartRoundsToTheEvenNeighbourAndTheWholeIsExact) {
  EXPECT_EQ(pro_rata(1000, 1000, 3000), 333);
  EXPECT_EQ(pro_rata(91, 1000, 3000), 30);
  EXPECT_EQ(pro_rata(5, 1000, 2000), 2);  // 2.5
  EXPECT_EQ(pro_rata(7, 1000, 2000), 4);  // 3.5
  EXPECT_EQ(pro_rata(1001, 3000, 3000), 1001);
  const std::int64_t big = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(pro_rata(big, 999, 1000), 9214148664817921031);
}

}  // namespace
}  // namespace market::services
