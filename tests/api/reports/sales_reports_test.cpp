/*
 * Checks the sales side of the reports against a shop whose trade is known: sales by day, by
 * product and by customer, and the ABC classes. The cases fetch a report through result() and
 * compare its parts with fixed figures that follow from the sales, the return and the cancellation
 * set up by ReportShop, so a change to that trade shifts the numbers expected here. One case
 * compares three reports with each other instead, which ties their treatment of discounts and
 * returns together. Quantities in the replies are thousandths of a unit, so 2000 means two.
 */
#include <gtest/gtest.h>

#include "tests/api/reports/report_shop.hpp"

namespace market::api {
namespace {

using nlohmann::json;

// TEST_P names the suite after its fixture class, hence a class of its own without members.
// GoogleTest runs SetUp anew for each case, so a sale added in one case is not seen by the next.
class SalesReports : public test::ReportShop {};

TEST_P(SalesReports, TheDailySummaryCoversTheMonthSoFarWithAReturnOnlyDayAsANegativeNet) {
  const json report = result("satis_ozet");
  EXPECT_EQ(report["title"], "Günlük satış özeti 2026-11-01 – 2026-11-08");
  EXPECT_EQ(report["columns"], json::parse(R"j([{"key":"day","label":"Gün","type":"date"},
                            {"key":"count","label":"Fiş","type":"number"},
                            {"key":"total","label":"Satış","type":"money"},
                            {"key":"returns","label":"İade","type":"money"},
                            {"key":"net","label":"Net","type":"money"},
                            {"key":"kdv","label":"KDV","type":"money"},
                            {"key":"credit","label":"Veresiye","type":"money"}])j"));
  // The cancelled sale of 11-06 leaves no row at all, while 11-08 has one although nothing was
  // sold, because the return counts on its own day. A return lowers only the net: 86000 - 5000 =
  // 81000, whereas the VAT total keeps the 455 of the returned Şeker (2777 + 8333 + 455 = 11565).
  EXPECT_EQ(report["rows"], json::parse(R"j([
    {"day":"2026-11-03","count":1,"total":21000,"kdv":2777,"credit":0,"returns":0,"net":21000},
    {"day":"2026-11-04","count":1,"total":10000,"kdv":0,"credit":0,"returns":0,"net":10000},
    {"day":"2026-11-05","count":1,"total":50000,"kdv":8333,"credit":30000,"returns":0,"net":50000},
    {"day":"2026-11-07","count":1,"total":5000,"kdv":455,"credit":0,"returns":0,"net":5000},
    {"day":"2026-11-08","count":0,"total":0,"kdv":0,"credit":0,"returns":5000,"net":-5000}])j"));
  EXPECT_EQ(report["totals"], json::parse(R"j({"count":4,"total":86000,"kdv":11565,
                                             "credit":30000,"returns":5000,"net":81000})j"));

  // Without a query the range starts on the first of the month, so the April sales need an
  // explicit one. Both ends are inclusive: the same date twice gives that one day.
  const json april = result("satis_ozet", "?date_from=2026-04-01&date_to=2026-04-01");
  EXPECT_EQ(april["title"], "Günlük satış özeti 2026-04-01 – 2026-04-01");
  EXPECT_EQ(april["rows"], json::parse(R"j([{"day":"2026-04-01","count":5,"total":15000,"kdv":0,
                                            "credit":15000,"returns":0,"net":15000}])j"));
}

TEST_P(SalesReports, TheLastDayOfTheRangeCountsUntilItsLastSecond) {
  // The sale lies hours after the fixture's clock of 10:00 but still on the last day, so an upper
  // bound of "now" or of midnight at the day's start would lose it. Its VAT is contained in the
  // price: 1000 × 20 / 120 = 167.
  const auto late =
      sell({{"lines", {{{"product_id", cay->id()}, {"qty", 1}}}}, {"date", "2026-11-08T23:59:59"}});
  ASSERT_EQ(late.status, 200) << late.body;
  const json today = result("satis_ozet", "?date_from=2026-11-08");
  EXPECT_EQ(today["rows"], json::parse(R"j([{"day":"2026-11-08","count":1,"total":1000,
      "kdv":167,"credit":0,"returns":5000,"net":-4000}])j"));
  // The range ends the day before, so the late sale is left out and the four November sales
  // remain.
  EXPECT_EQ(result("satis_ozet", "?date_to=2026-11-07")["totals"]["count"], 4);
}

TEST_P(SalesReports, ProductSalesSpreadTheDocumentDiscountOverTheLinesAndCountReturnsNegatively) {
  const json report = result("urun_satis");
  EXPECT_EQ(report["title"], "Ürün bazında satış ve kâr 2026-11-01 – 2026-11-08");
  EXPECT_EQ(report["columns"], json::parse(R"j([{"key":"name","label":"Ürün","type":"text"},
                            {"key":"qty","label":"Miktar","type":"qty"},
                            {"key":"unit","label":"Birim","type":"text"},
                            {"key":"total","label":"Satış (KDV dahil)","type":"money"
},
                            {"key":"kdv","label":"KDV","type":"money"},
                            {"key":"cost","label":"Maliyet","type":"money"},
                            {"key":"profit","label":"Brüt kâr","type":"money"},
                            {"key":"margin","label":"Kâr %","type":"number"}])j"));
  // The discount of 1000 is shared by line value: Çay bears 12000 / 22000 of it, 545, leaving
  // 11455, and Şeker 455, leaving 9545. Şeker counts 2 + 1 - 1 returned = 2 units. Profit is the
  // total including VAT less cost, not the net less cost: 11455 - 12 × 600 = 4255, a margin of
  // 37.1 % of 11455. Rows run from the highest total down.
  EXPECT_EQ(report["rows"], json::parse(R"j([
    {"name":"İlaç","qty":2000,"unit":"adet","total":50000,"kdv":8333,"net":41667,
     "cost":24000,"profit":26000,"margin":52.0},
    {"name":"Çay","qty":12000,"unit":"adet","total":11455,"kdv":1909,"net":9546,
     "cost":7200,"profit":4255,"margin":37.1},
    {"name":"Gübre","qty":1000,"unit":"kg","total":10000,"kdv":0,"net":10000,
     "cost":8000,"profit":2000,"margin":20.0},
    {"name":"Şeker","qty":2000,"unit":"adet","total":9545,"kdv":868,"net":8677,
     "cost":8800,"profit":745,"margin":7.8}])j"));
  EXPECT_EQ(report["totals"], json::parse(R"j({"total":81000,"kdv":11110,"net":69890,
                                             "cost":48000,"profit":33000})j"));
}

TEST_P(SalesReports, TheProductReportTheTaxReportAndTheDailySummaryAgreeOnWhatWasSold) {
  const json daily = result("satis_ozet")["totals"];
  const json products = result("urun_satis")["totals"];
  const json tax = result("kdv")["totals"];
  EXPECT_EQ(products["total"], daily["net"]);
  // The daily summary keeps the VAT of a returned sale and the product report takes it off: 11565
  // - 455 = 11110.
  EXPECT_EQ(products["kdv"], daily["kdv"].get<std::int64_t>() - 455);  // the return's VAT
  // Base and VAT of the tax report must add up to the net with no rounding left over: 69890 +
  // 11110 = 81000.
  EXPECT_EQ(tax["sale_base"].get<std::int64_t>() + tax["sale_kdv"].get<std::int64_t>(),
            daily["net"]);
  EXPECT_EQ(tax["sale_kdv"], products["kdv"]);
  EXPECT_EQ(tax["sale_base"], products["net"]);
}

TEST_P(SalesReports, CustomerSalesShowEachPartysSalesAndItsCurrentBalance) {
  const json report = result("musteri_satis");
  EXPECT_EQ(report["title"], "Müşteri bazında satış 2026-11-01 – 2026-11-08");
  EXPECT_EQ(report["columns"], json::parse(R"j([{"key":"name","label":"Müşteri","type":"text"},
                            {"key":"count","label":"Fiş","type":"number"},
                            {"key":"total","label":"Satış","type":"money"},
                            {"key":"credit","label":"Veresiye","type":"money"},
                            {"key":"balance","label":"Güncel bakiye","type":"money"}])j"));
  // Retail sales without a party give no row, so only Ali appears. The total stays at 50000 + 5000
  // despite the return, while the balance of 25000 matches the 30000 on credit less the 5000
  // returned.
  EXPECT_EQ(report["rows"], json({{{"party_id", ali->id()},
                                   {"name", "Ali Veli"},
                                   {"count", 2},
                                   {"total", 55000},
                                   {"credit", 30000},
                                   {"balance", 25000}}}));
  EXPECT_EQ(report["totals"], json({{"total", 55000}}));

  const json april = result("musteri_satis", "?date_from=2026-04-01&date_to=2026-04-30");
  EXPECT_EQ(april["rows"], json({{{"party_id", ayse->id()},
                                  {"name", "Ayşe Çiftçi"},
                                  {"count", 5},
                                  {"total", 15000},
                                  {"credit", 15000},
                                  {"balance", 15000}}}));
}

// The class depends on the cumulative share reached before a product, not after it. Gübre ends at
// 88.2 % but starts at 75.9 %, so it is still A; Şeker starts at 88.2 % and is B. The cumulative
// value comes from unrounded sums: 61455 / 81000 gives 75.9, although the rounded shares 61.7 and
// 14.1 add up to 75.8.
TEST_P(SalesReports, AbcClassesFollowTheRunningShareBeforeEachProduct) {
  const json report = result("abc");
  EXPECT_EQ(report["title"], "ABC analizi (son 180 gün ciro payı)");
  EXPECT_EQ(report["columns"], json::parse(R"j([{"key":"cls","label":"Sınıf","type":"text"},
                            {"key":"name","label":"Ürün","type":"text"},
                            {"key":"qty","label":"Satılan","type":"qty"},
                            {"key":"total","label":"Ciro","type":"money"},
                            {"key":"share","label":"Pay %","type":"number"},
                            {"key":"cum","label":"Kümülatif %","type":"number"},
                            {"key":"profit","label":"Brüt kâr","type":"money"}])j"));
  struct Row {
    const char* name;
    const char* cls;
    double share, cum;
    std::int64_t total, profit;
  };
  const Row expected[] = {{"İlaç", "A", 61.7, 61.7, 50000, 26000},
                          {"Çay", "A", 14.1, 75.9, 11455, 4255},
                          {"Gübre", "A", 12.3, 88.2, 10000, 2000},
                          {"Şeker", "B", 11.8, 100.0, 9545, 745}};
  ASSERT_EQ(report["rows"].size(), std::size(expected)) << report["rows"];
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const json& row = report["rows"][i];
    EXPECT_EQ(row["name"], expected[i].name);
    EXPECT_EQ(row["cls"], expected[i].cls) << row;
    EXPECT_EQ(row["share"], expected[i].share) << row;
    EXPECT_EQ(row["cum"], expected[i].cum) << row;
    EXPECT_EQ(row["total"], expected[i].total) << row;
    EXPECT_EQ(row["profit"], expected[i].profit) << row;
  }
  EXPECT_EQ(report["totals"], json({{"total", 81000}, {"profit", 33000}}));

  // Over a year the April sales of Tohum (15000 of 96000) come in too.
  const json year = result("abc", "?days=365");
  EXPECT_EQ(year["title"], "ABC analizi (son 365 gün ciro payı)");
  // Tohum comes second with 15000 against 11455 for Çay, and starts at 50000 / 96000 = 52.1 %,
  // hence A.
  EXPECT_EQ(year["rows"][1]["name"], "Tohum");
  EXPECT_EQ(year["rows"][1]["share"], 15.6);
  EXPECT_EQ(year["rows"][1]["cls"], "A");
}

}  // namespace

// TEST_P only registers a pattern; without an instantiation of the suite its cases would not run.
MARKET_BOTH_DATABASES(SalesReports);

}  // namespace market::api
