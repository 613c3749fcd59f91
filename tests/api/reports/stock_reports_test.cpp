/*
 * Checks the stock side of the reports: stock value, critical stock, lots near their expiry, slow
 * movers and reorder suggestions. The expected figures follow from what ReportShop bought, sold,
 * took back and reserved, seen from its fixed date of 2026-11-08; the day counts hold only for
 * that date. Some cases add a warehouse, a stock move or a product first to reach a limit that the
 * shop's own trade does not touch. Several send extreme values for the numeric parameters and read
 * from the title which value was really used. Quantities in the replies are thousandths of a unit.
 */
#include <gtest/gtest.h>

#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "tests/api/reports/report_shop.hpp"

namespace market::api {
namespace {

using nlohmann::json;
namespace models = db::models;

// A separate fixture class gives these cases a suite name of their own; data and helpers come from
// ReportShop.
class StockReports : public test::ReportShop {};

// Builds one expected row of the stock and critical stock reports, which share the same fields.
// Quantity and minimum are in thousandths, the two values are whole-stock amounts: 18 Şeker at
// 4400 are 18000 and 79200.
json stock_row(const char* name, const char* category, const char* brand, const char* unit,
               std::int64_t qty, std::int64_t min_stock, std::int64_t buy_value,
               std::int64_t sale_value, const char* status) {
  // A braced list of pairs that each start with a string becomes a JSON object, not an array.
  return {{"name", name},
          {"category", category},
          {"brand", brand},
          {"unit", unit},
          {"qty", qty},
          {"min_stock", min_stock},
          {"buy_value", buy_value},
          {"sale_value", sale_value},
          {"status", status}};
}

TEST_P(StockReports,
       StockIsValuedAtBothPricesAndTheCriticalListKeepsProductsAtOrBelowTheirMinimum) {
  const json stock = result("stok");
  EXPECT_EQ(stock["title"], "Stok durumu ve değeri");
  EXPECT_EQ(stock["columns"], json::parse(R"j([{"key":"name","label":"Ürün","type":"text"},
                                               {"key":"category","label":"Kategori","type":"text"},
                                               {"key":"brand","label":"Firma","type":"text"},
                                               {"key":"qty","label":"Mevcut","type":"qty"},
                                               {"key":"unit","label":"Birim","type":"text"},
                                               {"key":"min_stock","label":"Min.","type":"qty"},
                                               {"key":"buy_value","label":"Alış değeri","type":"money"},
                                               {"key":"sale_value","label":"Satış değeri","type":"money"},
                                               {"key":"status","label":"Durum","type":"text"}])j"));
  // Tohum has 20 - 15 = 5 left, exactly its minimum, and is critical already; the 4 units reserved
  // for Ali do not lower the figure. Şeker has 20 - 2 - 1 + 1 returned = 18 of a minimum of 20.
  const json tohum_row = stock_row("Tohum", "", "", "adet", 5000, 5000, 2500, 5000, "Kritik");
  const json seker_row = stock_row("Şeker", "", "", "adet", 18000, 20000, 79200, 90000, "Kritik");
  // The row order matters to the comparison. It is that of the UTF-8 bytes, not of the Turkish
  // alphabet, so Ç, İ and Ş come after Tohum. The cancelled sale has given its 5 Çay back (100 -
  // 12 = 88), the expired lot still counts in the 5 İlaç, and the inactive Eski is absent.
  EXPECT_EQ(stock["rows"],
            json({stock_row("Fide", "", "", "adet", 1000, 0, 200, 300, ""),
                  stock_row("Gübre", "", "Toprak", "kg", 9000, 0, 72000, 90000, ""), tohum_row,
                  stock_row("Çay", "İçecek", "Rize", "adet", 88000, 0, 52800, 88000, ""),
                  stock_row("İlaç", "", "", "adet", 5000, 0, 60000, 125000, ""), seker_row}));
  EXPECT_EQ(stock["totals"], json({{"buy_value", 266700}, {"sale_value", 398300}}));

  const json critical = result("kritik_stok");
  EXPECT_EQ(critical["title"], "Kritik stok listesi");
  EXPECT_EQ(critical["columns"], stock["columns"]);
  EXPECT_EQ(critical["rows"], json({tohum_row, seker_row}));
  EXPECT_EQ(critical["totals"], json({{"buy_value", 81700}, {"sale_value", 95000}}));
}

TEST_P(StockReports, AWarehouseFilterCountsThatWarehouseAndRefusesOneOfAnotherBranch) {
  const std::string back_room = add(models::warehouses(), {{"name", "Arka depo"}})->id();
  const std::string foreign =
      add(models::warehouses(), {{"name", "Öteki şube"}, {"branch_id", "another-branch"}})->id();
  // Puts 7 Çay into the other branch. If the report without a filter counted them it would show 95
  // Çay, and the comparison with the shop's own warehouse, which holds 88, would fail.
  add(models::stock_moves(), {{"product_id", cay->id()},
                              {"warehouse_id", foreign},
                              {"branch_id", "another-branch"},
                              {"qty", 7000},
                              {"kind", "acilis"},
                              {"date", "2026-11-02T08:00:00"}});
  EXPECT_EQ(result("stok", "?warehouse_id=" + warehouse)["rows"], result("stok")["rows"]);
  const json empty_room = result("stok", "?warehouse_id=" + back_room);
  for (const json& row : empty_room["rows"]) {
    EXPECT_EQ(row["qty"], 0) << row;
  }
  // A warehouse of another branch gets the same refusal as an id that does not exist, so the reply
  // does not tell that it is there.
  for (const char* key : {"stok", "kritik_stok"}) {
    SCOPED_TRACE(key);
    expect_refusal(report(key, "?warehouse_id=" + foreign), 404, "Depo bulunamadı", "bulunamadi");
    expect_refusal(report(key, "?warehouse_id=yok"), 404, "Depo bulunamadı", "bulunamadi");
  }
}

// Lot L1 is missing because both of its units were sold, and the Fide lot because month 13 makes
// no date; such an entry must not make the whole report fail.
TEST_P(StockReports, ExpiryTrackingListsLotsInStockUpToTheLimitAndSkipsAnExpiryThatIsNoDate) {
  const json lot_l0 = {
      {"name", "İlaç"}, {"lot", "L0"},    {"skt", "2026-11-07"},           {"days_left", -1},
      {"qty", 1000},    {"unit", "adet"}, {"status", "GEÇMİŞ — satılamaz"}};
  const json lot_lt = {{"name", "İlaç"},         {"lot", "LT"}, {"skt", "2026-11-08"},
                       {"days_left", 0},         {"qty", 1000}, {"unit", "adet"},
                       {"status", "1 ay içinde"}};
  // From 2026-11-08 to 2027-03-01 there are 22 + 31 + 31 + 28 + 1 = 113 days, which the cases with
  // limits of 112 and 113 use.
  const json lot_l2 = {{"name", "İlaç"},         {"lot", "L2"}, {"skt", "2027-03-01"},
                       {"days_left", 113},       {"qty", 3000}, {"unit", "adet"},
                       {"status", "6 ay içinde"}};
  struct Case {
    const char* query;
    const char* title;
    json rows;
  };
  // The limit is inclusive: 113 lists L2 and 112 does not. Zero counts as not given and falls back
  // to 180, larger values are capped at 36500 and negative ones raised to 1. The two ends of the
  // 64-bit range must come through without overflow. The expired L0 is listed under each limit.
  const Case cases[] = {
      {"", "Son kullanma tarihi takibi (180 gün)", {lot_l0, lot_lt, lot_l2}},
      {"?days=0", "Son kullanma tarihi takibi (180 gün)", {lot_l0, lot_lt, lot_l2}},
      {"?days=112", "Son kullanma tarihi takibi (112 gün)", {lot_l0, lot_lt}},
      {"?days=113", "Son kullanma tarihi takibi (113 gün)", {lot_l0, lot_lt, lot_l2}},
      {"?days=9223372036854775807",
       "Son kullanma tarihi takibi (36500 gün)",
       {lot_l0, lot_lt, lot_l2}},
      {"?days=-9223372036854775808", "Son kullanma tarihi takibi (1 gün)", {lot_l0, lot_lt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const json report = result("skt", c.query);
    EXPECT_EQ(report["title"], c.title);
    EXPECT_EQ(report["rows"], c.rows);
    EXPECT_EQ(report["totals"], json::object());
  }
  EXPECT_EQ(result("skt")["columns"], json::parse(R"j([{"key":"name","label":"Ürün","type":"text"},
                                              {"key":"lot","label":"Parti/Lot","type":"text"},
                                              {"key":"skt","label":"SKT","type":"date"},
                                              {"key":"days_left","label":"Kalan gün","type":"number"},
                                              {"key":"qty","label":"Miktar","type":"qty"},
                                              {"key":"unit","label":"Birim","type":"text"},
                                              {"key":"status","label":"Durum","type":"text"}])j"));
}

TEST_P(StockReports, SlowMoversAreProductsInStockOfWhichAtMostATenthSoldNeverSoldFirst) {
  // Here a zero falls back to 90 days, unlike a missing parameter, which means 180.
  EXPECT_EQ(result("yavas", "?days=0")["title"], "Yavaş satan / ölü stok (son 90 gün)");
  const json report = result("yavas");
  EXPECT_EQ(report["title"], "Yavaş satan / ölü stok (son 180 gün)");
  EXPECT_EQ(report["columns"], json::parse(R"j([{"key":"name","label":"Ürün","type":"text"},
                                                {"key":"brand","label":"Firma","type":"text"},
                                                {"key":"qty","label":"Stok","type":"qty"},
                                                {"key":"unit","label":"Birim","type":"text"},
                                                {"key":"sold","label":"180 günde satış","type":"qty"},
                                                {"key":"last_sale","label":"Son satış","type":"date"},
                                                {"key":"idle","label":"Satışsız süre","type":"text"},
                                                {"key":"buy_value","label":"Bağlı para (alış)","type":"money"}])j"));
  // The last sale is looked up beyond the period: Tohum sold nothing within 180 days, yet shows
  // 2026-04-01, 221 days back. A product never sold has an empty date and a null idle_days. Şeker
  // stays out because its 2 net sales are more than a tenth of the 18 in stock.
  EXPECT_EQ(report["rows"], json::parse(R"j([
    {"name":"Fide","brand":"","qty":1000,"unit":"adet","sold":0,"last_sale":"","idle_days":null,
     "buy_value":200,"idle":"Hiç satılmadı"},
    {"name":"Tohum","brand":"","qty":5000,"unit":"adet","sold":0,"last_sale":"2026-04-01",
     "idle_days":221,"buy_value":2500,"idle":"221 gün"}])j"));
  EXPECT_EQ(report["totals"], json({{"buy_value", 2700}}));

  // Gübre: 9 in stock and 1 sold in the period, which is more than a tenth.
  for (const json& row : report["rows"]) EXPECT_NE(row["name"], "Gübre");
  // Since 2026-03-01 the April sales of Tohum count: 15 sold of 5 in stock.
  const json since_march = result("yavas", "?days=252");
  EXPECT_EQ(since_march["columns"][4]["label"], "252 günde satış");
  ASSERT_EQ(since_march["rows"].size(), 1u) << since_march["rows"];
  EXPECT_EQ(since_march["rows"][0]["name"], "Fide");
}

// Pins the limit from both sides. The tenth is taken of what is left now, not of what was
// received: with 110 received, 10 sold against 100 left is still slow, 11 against 99 is not (11 >
// 9.9).
TEST_P(StockReports, AProductIsSlowWhileNoMoreThanATenthOfItsStockSoldInThePeriod) {
  const db::RowPtr matches = product("Kibrit", 100, {{"track_lot", false}});
  receive(*matches, 110000);
  // ASSERT_EQ needs a function returning void and on failure leaves only this lambda, not the
  // test.
  const auto sell_one = [&] {
    const auto reply = sell({{"lines", {{{"product_id", matches->id()}, {"qty", 1}}}}});
    ASSERT_EQ(reply.status, 200) << reply.body;
  };
  // Returns a copy of the Kibrit row, which outlives the local report, or a null value when the
  // product is not listed.
  const auto listed = [&] {
    const json report = result("yavas", "?days=30");
    for (const json& row : report["rows"]) {
      if (row["name"] == "Kibrit") return row;
    }
    return json();
  };
  for (int i = 0; i < 10; ++i) sell_one();
  const json row = listed();  // 10 sold, 100 in stock
  EXPECT_EQ(row["sold"], 10000) << row;
  EXPECT_EQ(row["qty"], 100000) << row;
  // The sales carry no date and so fall on the fixture's today, which makes the idle time 0 days
  // rather than null.
  EXPECT_EQ(row["last_sale"], "2026-11-08");
  EXPECT_EQ(row["idle_days"], 0);
  EXPECT_EQ(row["idle"], "0 gün");
  sell_one();
  EXPECT_TRUE(listed().is_null());  // 11 sold, 99 in stock
}

TEST_P(StockReports, ReorderSuggestionsCoverLeadAndCoverDaysOnTopOfMinimumAndReservedStock) {
  const json report = result("siparis_onerisi", "?days=0");
  EXPECT_EQ(report["title"],
            "Sipariş önerisi (son 90 günün satış hızı, 7 gün tedarik + 30 gün stok)");
  EXPECT_EQ(report["columns"], json::parse(R"j([{"key":"name","label":"Ürün","type":"text"},
                                                {"key":"brand","label":"Firma","type":"text"},
                                                {"key":"qty","label":"Stok","type":"qty"},
                                                {"key":"incoming","label":"Yolda","type":"qty"},
                                                {"key":"reserved","label":"Rezerve","type":"qty"},
                                                {"key":"daily","label":"Günlük satış","type":"number"},
                                                {"key":"left","label":"Kaç güne yeter","type":"text"},
                                                {"key":"suggest","label":"Önerilen sipariş","type":"qty"},
                                                {"key":"unit","label":"Birim","type":"text"},
                                                {"key":"cost","label":"Tahmini tutar","type":"money"}])j"));
  // Suggested is minimum + reserved + speed × (lead + cover) - stock - incoming, rounded up here
  // to whole units. Net sales are 2 in 90 days, so 20 + 0 + 2 / 90 × 37 - 18 - 1 = 1.82 becomes 2.
  // The days left use the unrounded speed: 18 / (2 / 90) = 810, where the displayed 0.02 would
  // give 900.
  const json seker_row = {{"product_id", seker->id()},
                          {"name", "Şeker"},
                          {"brand", ""},
                          {"qty", 18000},
                          {"incoming", 1000},
                          {"reserved", 0},
                          {"daily", 0.02},
                          {"left_days", 810},
                          {"suggest", 2000},
                          {"unit", "adet"},
                          {"cost", 8800},
                          {"buy_price", 4400},
                          {"kdv_rate", 10},
                          {"left", "810 gün"}};
  // With no sale in 90 days the speed is 0, so there are no days left to state: left_days is null
  // and the text a dash. The suggestion comes from the reservation alone: 5 + 4 - 5 = 4.
  const json tohum_row = {{"product_id", tohum->id()},
                          {"name", "Tohum"},
                          {"brand", ""},
                          {"qty", 5000},
                          {"incoming", 0},
                          {"reserved", 4000},
                          {"daily", 0.0},
                          {"left_days", nullptr},
                          {"suggest", 4000},
                          {"unit", "adet"},
                          {"cost", 2000},
                          {"buy_price", 500},
                          {"kdv_rate", 0},
                          {"left", "—"}};
  EXPECT_EQ(report["rows"], json({seker_row, tohum_row}));
  EXPECT_EQ(report["totals"], json({{"cost", 10800}}));

  // Through the endpoint without `days` the speed is that of 180 days.
  const json half_year = result("siparis_onerisi");
  EXPECT_EQ(half_year["title"],
            "Sipariş önerisi (son 180 günün satış hızı, 7 gün tedarik + 30 gün stok)");
  // Half the speed doubles the reach to 1620 days, but 20 + 2 / 180 × 37 - 19 = 1.41 still rounds
  // up to 2 units.
  EXPECT_EQ(half_year["rows"][0]["daily"], 0.01);
  EXPECT_EQ(half_year["rows"][0]["left_days"], 1620);
  EXPECT_EQ(half_year["rows"][0]["suggest"], 2000);

  // No lead time and no cover: Şeker needs only its minimum, 20 − 18 − 1 on order.
  const json bare = result("siparis_onerisi", "?days=90&lead=0&cover=0");
  EXPECT_EQ(bare["title"], "Sipariş önerisi (son 90 günün satış hızı, 0 gün tedarik + 0 gün stok)");
  EXPECT_EQ(bare["rows"][0]["suggest"], 1000);
  // Lead is capped at 36500 days and a negative cover becomes 0. Unlike days, both accept a zero
  // as it is, as the request before this one shows.
  const json huge = result("siparis_onerisi", "?lead=9223372036854775807&cover=-5");
  EXPECT_EQ(huge["title"],
            "Sipariş önerisi (son 180 günün satış hızı, 36500 gün tedarik + 0 gün stok)");
}

}  // namespace

// Needed for the cases to run at all, since TEST_P alone instantiates nothing.
MARKET_BOTH_DATABASES(StockReports);

}  // namespace market::api
