/*
 * Checks how the ageing of a party's debt is worked out from ledger entries. Tests write entries
 * through entry(), then read one party's row through of() or the whole organisation's through
 * aging(). Credits pay the older debts first, and what stays unpaid is split by days past its due
 * date into a not-due part and four overdue buckets. The average delay is weighted by the overdue
 * amounts. Dates are chosen against the fixture's fixed clock, so moving that clock would shift
 * debts between buckets.
 */
#include <gtest/gtest.h>

#include "market/db/models/transactions.hpp"
#include "market/services/money/credit/ageing.hpp"
#include "tests/services/shop_service_fixture.hpp"

namespace market::services {
namespace {

using nlohmann::json;

// The shop's clock stands at 2026-11-08.
class Ageing : public test::ShopServiceTest {
 protected:
  // A ledger entry dated on `day`; a debt when `amount` is positive.
  void entry(const std::string& party, std::int64_t amount, const std::string& day,
             const json& due_date = nullptr, const json& extra = json::object()) {
    // The sign of the amount picks the kind. The extra fields are merged last, so they can replace
    // a field set here or add others such as branch_id or deleted.
    json fields = {{"party_id", party},
                   {"amount", amount},
                   {"kind", amount > 0 ? "satis" : "tahsilat"},
                   {"date", day + "T09:00:00"},
                   {"due_date", due_date}};
    fields.update(extra);
    add(db::models::ledger(), fields);
  }

  AgeingRow of(const std::string& party) {
    const std::vector<AgeingRow> rows = aging(*ctx, party);
    EXPECT_EQ(rows.size(), 1u) << party;
    // EXPECT_EQ does not stop the test, so a missing row must not be indexed; an empty AgeingRow
    // lets the caller's comparison fail instead.
    return rows.empty() ? AgeingRow{} : rows[0];
  }
};

// Arguments follow the field order of AgeingRow. The figures share one type, so the compiler will
// not notice two that are swapped.
AgeingRow expected(const std::string& party, std::int64_t balance, std::int64_t overdue,
                   std::int64_t not_due, std::int64_t d30, std::int64_t d60, std::int64_t d90,
                   std::int64_t over, std::int64_t avg) {
  return {party, balance, overdue, not_due, d30, d60, d90, over, avg};
}

TEST_P(Ageing, PaymentsCoverTheOlderDebtFirstSoOnlyTheDebtNotYetDueRemains) {
  entry("p1", 1000, "2026-09-01", "2026-09-29");  // 40 days overdue
  entry("p1", 2000, "2026-10-20", "2026-11-18");  // due in 10 days
  entry("p1", -1500, "2026-10-25");
  // The 1500 received first clears the 1000 from September and then 500 of the 2000, which leaves
  // 1500 not yet due.
  EXPECT_EQ(of("p1"), expected("p1", 1500, 0, 1500, 0, 0, 0, 0, 0));
}

TEST_P(Ageing, MoreCreditThanDebtIsANegativeBalanceWithEmptyBuckets) {
  entry("p1", 1000, "2026-08-01");
  entry("p1", -2500, "2026-08-02");
  EXPECT_EQ(of("p1"), expected("p1", -1500, 0, 0, 0, 0, 0, 0, 0));
}

TEST_P(Ageing, EachDebtFallsIntoTheBucketOfItsDaysOverdueAfterCreditPaysTheOldestFirst) {
  entry("p1", 500, "2026-06-01", "2026-07-11");   // 120 days: paid off
  entry("p1", 700, "2026-06-02", "2026-08-25");   // 75 days: 100 of it paid
  entry("p1", 800, "2026-06-03", "2026-09-24");   // 45 days
  entry("p1", 900, "2026-06-04", "2026-10-29");   // 10 days
  entry("p1", 1000, "2026-06-05", "2026-11-08");  // due today
  entry("p1", -600, "2026-11-01");
  // (75 × 600 + 45 × 800 + 10 × 900) ÷ 2300 = 39.1
  EXPECT_EQ(of("p1"), expected("p1", 3300, 2300, 1000, 900, 800, 600, 0, 39));

  struct Edge {
    std::string due;
    std::int64_t not_due, d30, d60, d90, over;
  };
  // Both sides of each bucket limit, one day apart: 2026-10-09 is 30 days ago and still in the
  // first, 2026-10-08 is 31 days ago and in the second. The later limits fall the same way at 60
  // and 61, then 90 and 91 days.
  const Edge edges[] = {
      {"2026-11-09", 1, 0, 0, 0, 0}, {"2026-11-07", 0, 1, 0, 0, 0}, {"2026-10-09", 0, 1, 0, 0, 0},
      {"2026-10-08", 0, 0, 1, 0, 0}, {"2026-09-09", 0, 0, 1, 0, 0}, {"2026-09-08", 0, 0, 0, 1, 0},
      {"2026-08-10", 0, 0, 0, 1, 0}, {"2026-08-09", 0, 0, 0, 0, 1},
  };
  for (const Edge& edge : edges) {
    // A party for each date keeps the debts of earlier rounds out of the row.
    const std::string party = "edge " + edge.due;
    entry(party, 1, "2026-01-01", edge.due);
    const AgeingRow row = of(party);
    EXPECT_EQ(
        (std::vector{row.not_due, row.days_0_30, row.days_31_60, row.days_61_90, row.over_90}),
        (std::vector{edge.not_due, edge.d30, edge.d60, edge.d90, edge.over}))
        << edge.due;
  }
}

TEST_P(Ageing, TheAverageDelayIsWeightedByDebtAndRoundedHalfToEven) {
  entry("half", 100, "2026-11-01", "2026-11-06");    // 2 days
  entry("half", 100, "2026-11-01", "2026-11-05");    // 3 days: 2.5 on average
  entry("later", 100, "2026-11-01", "2026-11-05");   // 3 days
  entry("later", 100, "2026-11-01", "2026-11-04");   // 4 days: 3.5 on average
  entry("later", 5000, "2026-11-01", "2026-12-01");  // not due: no weight
  // Rounding half up would give 3 here; half to even gives 2, and takes 3.5 to 4 below.
  EXPECT_EQ(of("half").avg_overdue_days, 2);
  EXPECT_EQ(of("later").avg_overdue_days, 4);
  EXPECT_EQ(of("later").overdue, 200);
}

TEST_P(Ageing, ADueDateThatIsNoCalendarDateFallsDueOnTheDayOfItsEntry) {
  for (const char* due : {"2026-02-30", "garbage", "", "2026-13-01", "31.12.2026"}) {
    const std::string party = std::string("p ") + due;
    entry(party, 1000, "2026-10-01", due);  // 38 days before today
    EXPECT_EQ(of(party), expected(party, 1000, 1000, 0, 0, 1000, 0, 0, 38)) << due;
  }
}

TEST_P(Ageing, TheOrganisationsAgeingLeavesOutSettledPartiesAndOthersEntries) {
  entry("owes", 1000, "2026-11-01", "2026-11-20");
  // Without a due date it is due on its entry day, 6 days ago; entries of another branch count
  // too.
  entry("owes", 400, "2026-11-02", nullptr, {{"branch_id", "another-branch"}});
  entry("owes", 9000, "2026-11-02", nullptr, {{"deleted", true}});
  entry("settled", 700, "2026-10-01");
  entry("settled", -700, "2026-10-02");
  entry("foreign", 5000, "2026-10-01", nullptr, {{"org_id", "another-org"}});

  const std::vector<AgeingRow> rows = aging(*ctx);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], expected("owes", 1400, 400, 1000, 400, 0, 0, 0, 6));

  // A settled party is left out of the list but still has a row of zeros when asked for by name,
  // unlike a party without entries in this organisation.
  EXPECT_EQ(of("settled"), expected("settled", 0, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_TRUE(aging(*ctx, std::string("foreign")).empty());
  EXPECT_TRUE(aging(*ctx, std::string("nobody")).empty());
}

TEST_P(Ageing, TheRowCarriesTheBucketsUnderTheirReplyKeys) {
  // Eight different figures, so a bucket written under the wrong key shows up.
  EXPECT_EQ(to_json(expected("p", 1, 2, 3, 4, 5, 6, 7, 8)), json({{"party_id", "p"},
                                                                  {"balance", 1},
                                                                  {"overdue", 2},
                                                                  {"vadesi_gelmemis", 3},
                                                                  {"0_30", 4},
                                                                  {"31_60", 5},
                                                                  {"61_90", 6},
                                                                  {"90_ustu", 7},
                                                                  {"avg_overdue_days", 8}}));
}

MARKET_BOTH_DATABASES(Ageing);

}  // namespace
}  // namespace market::services
