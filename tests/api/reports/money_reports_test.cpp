/*
 * Pins the exact output of the reports that deal in money: cancellations, receivables and debts,
 * due dates, cash, KDV and profit. The fixture adds nothing of its own, so every expected figure
 * derives from the trading that ReportShop sets up, and a changed price, date or quantity there
 * shifts totals here. Amounts are integers in hundredths of a lira. The shop's clock stands at
 * 2026-11-08 10:00, and the reports with a range in their title run from the first of that month
 * to that day.
 */
#include <gtest/gtest.h>

#include "tests/api/reports/report_shop.hpp"

namespace market::api {
namespace {

using nlohmann::json;

class MoneyReports : public test::ReportShop {};

TEST_P(MoneyReports, CancellationsListCancelledSalesAndEveryReturnNewestFirst) {
  // Moves the clock to 10:01, so this return is dated after the customer return made at 10:00
  // during set-up. With equal times the newest-first order of the two would not be settled by
  // date.
  pass_seconds(60);
  const json purchase = api->get("/api/docs/" + purchase_id, owner).body;
  // Index 4 is the fifth line of the purchase, Gübre at 8000, so giving back one unit makes a
  // return of 8000. Reordering the purchase lines in the set-up would change this row.
  const auto returned = give_back(purchase_id, {{"lines", {test::back(purchase, 4, 1)}}});
  ASSERT_EQ(returned.status, 200) << returned.body;
  const json report = result("iptal");
  EXPECT_EQ(report["title"], "İptal ve iadeler 2026-11-01 – 2026-11-08");
  EXPECT_EQ(report["columns"], json::parse(R"j([{"key":"date","label":"Tarih","type":"date"},
                                                {"key":"no","label":"Belge","type":"text"},
                                                {"key":"type","label":"Tür","type":"text"},
                                                {"key":"party","label":"Cari","type":"text"},
                                                {"key":"total","label":"Tutar","type":"money"},
                                                {"key":"user","label":"Kullanıcı","type":"text"},
                                                {"key":"note","label":"Açıklama","type":"text"}])j"));
  // The two returns carry the moment they were made, while the cancelled sale keeps its own date
  // of 6 November although it was cancelled on the 8th. That is why it sorts last. A sale without
  // a party gets the label for a retail customer.
  EXPECT_EQ(report["rows"], json({{{"date", "2026-11-08T10:01:00"},
                                   {"no", returned.body["no"]},
                                   {"type", "Alış iadesi"},
                                   {"party", "Tedarik A.Ş."},
                                   {"total", 8000},
                                   {"user", "Ayşe"},
                                   {"note", ""}},
                                  {{"date", "2026-11-08T10:00:00"},
                                   {"no", return_no},
                                   {"type", "Satış iadesi"},
                                   {"party", "Ali Veli"},
                                   {"total", 5000},
                                   {"user", "Ayşe"},
                                   {"note", "Bozuk"}},
                                  {{"date", "2026-11-06T12:00:00"},
                                   {"no", cancelled_no},
                                   {"type", "Satış iptali"},
                                   {"party", "Perakende müşteri"},
                                   {"total", 5000},
                                   {"user", "Ayşe"},
                                   {"note", "İPTAL: Yanlış fiş"}}}));
  EXPECT_EQ(report["totals"], json({{"total", 18000}}));
}

// Builds one expected row of both the receivables and the debts report. The four amounts from d30
// to over_90 split up overdue, and overdue plus not_due gives the balance where the party owes the
// shop.
json ageing_row(const db::Row& party, const char* phone, const char* village, std::int64_t balance,
                std::int64_t overdue, std::int64_t not_due, std::int64_t d30, std::int64_t d60,
                std::int64_t d90, std::int64_t over_90, std::int64_t avg_days) {
  return {{"party_id", party.id()},
          {"name", party.text("name")},
          {"phone", phone},
          {"village", village},
          {"balance", balance},
          {"overdue", overdue},
          {"vadesi_gelmemis", not_due},
          {"0_30", d30},
          {"31_60", d60},
          {"61_90", d90},
          {"90_ustu", over_90},
          {"avg_overdue_days", avg_days}};
}

TEST_P(MoneyReports, ReceivablesAgeWhatCustomersOweAndSupplierDebtsShowOnlyWhatTheShopOwes) {
  const json owed = result("alacak");
  EXPECT_EQ(owed["title"], "Alacaklar ve yaşlandırma");
  EXPECT_EQ(owed["columns"], json::parse(R"j([{"key":"name","label":"Cari","type":"text"},
                             {"key":"phone","label":"Telefon","type":"text"},
                             {"key":"village","label":"Köy/Mahalle","type":"text"},
                             {"key":"balance","label":"Bakiye","type":"money"},
                             {"key":"overdue","label":"Vadesi geçen","type":"money"},
                             {"key":"vadesi_gelmemis","label":"Vadesi gelmemiş","type":"money"},
                             {"key":"0_30","label":"1–30 gün","type":"money"},
                             {"key":"31_60","label":"31–60","type":"money"},
                             {"key":"61_90","label":"61–90","type":"money"},
                             {"key":"90_ustu","label":"90+","type":"money"},
                             {"key":"avg_overdue_days","label":"Ort. gecikme (gün)","type":"number"}])j"));
  // Ali's sales of 50000 and 5000 meet 30000 in payments and a return. The figures fit settling
  // the earlier sale first: 20000 of it stays open and not yet due, and the 5000 of 7 November is
  // one day late. Ayşe's open sales are 19, 49, 80 and 130 days late, one in each bucket. Her
  // average is weighted by amount: (4000×19 + 3000×49 + 2000×80 + 1000×130) / 10000 = 51.3, shown
  // as 51, where a plain mean would be 69.5.
  EXPECT_EQ(
      owed["rows"],
      json({ageing_row(*ali, "05320000001", "Yeniköy", 25000, 5000, 20000, 5000, 0, 0, 0, 1),
            ageing_row(*ayse, "05320000002", "", 15000, 10000, 5000, 4000, 3000, 2000, 1000, 51)}));
  EXPECT_EQ(owed["totals"], json::parse(R"j({"balance":40000,"overdue":15000,
      "vadesi_gelmemis":25000,"0_30":9000,"31_60":3000,"61_90":2000,"90_ustu":1000})j"));

  const json debts = result("borc");
  EXPECT_EQ(debts["title"], "Tedarikçi borçlarımız");
  EXPECT_EQ(debts["columns"], owed["columns"]);
  // The unpaid purchase adds up to 60000 + 60000 + 88000 + 80000 + 10000 = 298000. It is negative
  // because the shop owes it, and a negative balance leaves the ageing columns at zero.
  EXPECT_EQ(debts["rows"], json({ageing_row(*tedarik, "", "", -298000, 0, 0, 0, 0, 0, 0, 0)}));
  EXPECT_EQ(debts["totals"]["balance"], -298000);
  EXPECT_EQ(debts["totals"]["overdue"], 0);
}

json due(const char* date, const char* type, const char* name, const char* phone,
         std::int64_t amount) {
  return {{"due", date}, {"type", type}, {"name", name}, {"phone", phone}, {"amount", amount}};
}

TEST_P(MoneyReports, TheDueCalendarListsOpenInstalmentsBeforeChequesAndNotesOfTheSameDay) {
  const json overdue[] = {due("2026-07-01", "Taksit 1", "Ayşe Çiftçi", "05320000002", 1000),
                          due("2026-08-20", "Taksit 1", "Ayşe Çiftçi", "05320000002", 2000),
                          due("2026-09-20", "Taksit 1", "Ayşe Çiftçi", "05320000002", 3000),
                          due("2026-10-20", "Taksit 1", "Ayşe Çiftçi", "05320000002", 4000)};
  // The cheque of 900 due on 10 November belongs between these dates but is left out, since its
  // status says it has been collected. Mehmet's note has no party, so the name comes from its
  // drawer.
  const json november[] = {due("2026-11-15", "Alınan çek", "Ali Veli", "05320000001", 7000),
                           due("2026-11-20", "Alınan senet", "Mehmet", "", 1500)};
  // Ali's instalment shows the 30000 first put on credit, not his present balance of 25000. The
  // note given to the supplier counts as negative, as money going out.
  const json december[] = {due("2026-12-01", "Taksit 1", "Ayşe Çiftçi", "05320000002", 5000),
                           due("2026-12-01", "Verilen senet", "Tedarik A.Ş.", "", -4000),
                           due("2026-12-05", "Taksit 1", "Ali Veli", "05320000001", 30000)};
  json everything = json::array();
  for (const json& row : overdue) everything.push_back(row);
  for (const json& row : november) everything.push_back(row);
  for (const json& row : december) everything.push_back(row);

  const json report = result("vade");
  EXPECT_EQ(report["title"], "Vade takvimi (taksit, çek, senet)");
  EXPECT_EQ(report["columns"], json::parse(R"j([{"key":"due","label":"Vade","type":"date"},
                                                {"key":"type","label":"Tür","type":"text"},
                                                {"key":"name","label":"Cari","type":"text"},
                                                {"key":"phone","label":"Telefon","type":"text"},
                                                {"key":"amount","label":"Tutar","type":"money"}])j"));
  EXPECT_EQ(report["rows"], everything);
  // 10000 overdue + 8500 in November + 5000 - 4000 + 30000 in December = 49500.
  EXPECT_EQ(report["totals"], json({{"amount", 49500}}));

  const json this_month = result("vade", "?date_from=2026-11-01&date_to=2026-11-30");
  EXPECT_EQ(this_month["rows"], json(november));
  EXPECT_EQ(this_month["totals"], json({{"amount", 8500}}));
  // Without a start everything overdue since the beginning comes first.
  EXPECT_EQ(result("vade", "?date_to=2026-10-31")["rows"], json(overdue));
}

TEST_P(MoneyReports, CashMovementsOfTheRangeShowMoneyInAndOutOfEachAccount) {
  const json report = result("kasa");
  EXPECT_EQ(report["title"], "Kasa / banka hareketleri 2026-11-01 – 2026-11-08");
  EXPECT_EQ(report["columns"], json::parse(R"j([{"key":"date","label":"Tarih","type":"date"},
                                                {"key":"account","label":"Hesap","type":"text"},
                                                {"key":"kind","label":"Tür","type":"text"},
                                                {"key":"category","label":"Kategori","type":"text"},
                                                {"key":"description","label":"Açıklama","type":"text"},
                                                {"key":"in","label":"Giriş","type":"money"},
                                                {"key":"out","label":"Çıkış","type":"money"},
                                                {"key":"user","label":"Kullanıcı","type":"text"}])j"));
  std::vector<std::tuple<std::string, std::string, std::string, std::int64_t, std::int64_t>> seen;
  for (const json& row : report["rows"]) {
    seen.emplace_back(row["date"], row["kind"], row["category"], row["in"], row["out"]);
    EXPECT_EQ(row["user"], "Ayşe");
  }
  using Seen = decltype(seen)::value_type;
  // Rows run oldest first. The sale of 21000 is 12×1000 + 2×5000 less a discount of 1000, and of
  // the 50000 sale only the 20000 paid in cash appears. Neither the cancelled sale of 6 November
  // nor the return credited to Ali leaves a row. Expenses are stored as negative amounts but shown
  // as positive values under out.
  EXPECT_EQ(seen, (std::vector<Seen>{{"2026-11-02T10:00:00", "gider", "Kira", 0, 3000},
                                     {"2026-11-03T11:00:00", "satis", "", 21000, 0},
                                     {"2026-11-03T18:00:00", "gider", "", 0, 500},
                                     {"2026-11-04T10:00:00", "satis", "", 10000, 0},
                                     {"2026-11-04T18:00:00", "gelir", "Faiz", 2000, 0},
                                     {"2026-11-05T15:00:00", "satis", "", 20000, 0},
                                     {"2026-11-07T09:00:00", "satis", "", 5000, 0}}));
  EXPECT_EQ(report["rows"][0]["description"], "Kasım kirası");
  EXPECT_EQ(report["totals"], json({{"in", 58000}, {"out", 3500}}));

  // No money moved through this account, yet the totals must still be present as zeros.
  const json other = result("kasa", "?account_id=" + account("banka"));
  EXPECT_EQ(other["rows"], json::array());
  EXPECT_EQ(other["totals"], json({{"in", 0}, {"out", 0}}));
}

TEST_P(MoneyReports, TheKdvSummaryGroupsSalesAndPurchasesByRateWithReturnsTakenOff) {
  const json report = result("kdv");
  EXPECT_EQ(report["title"], "KDV özeti 2026-11-01 – 2026-11-08");
  EXPECT_EQ(report["columns"],
            json::parse(R"j([{"key":"rate_label","label":"KDV oranı","type":"text"},
                             {"key":"sale_base","label":"Satış matrahı","type":"money"},
                             {"key":"sale_kdv","label":"Hesaplanan KDV","type":"money"},
                             {"key":"buy_base","label":"Alış matrahı","type":"money"},
                             {"key":"buy_kdv","label":"İndirilecek KDV","type":"money"},
                             {"key":"diff","label":"Fark","type":"money"}])j"));
  // Prices include KDV. The discount of 1000 is shared by line value: 455 to Şeker and 545 to Çay.
  // At 10% that leaves 9545, a base of 8677 and tax of 868; the later Şeker sale and its return
  // cancel out. At 20% Çay's 11455 gives 9546 + 1909 and İlaç's 50000 gives 41667 + 8333, together
  // 51213 and 10242. The difference is sales tax less purchase tax, as in 868 - 8000 = -7132.
  EXPECT_EQ(report["rows"], json::parse(R"j([
    {"rate":0,"rate_label":"İstisna (%0)","sale_base":10000,"sale_kdv":0,
     "buy_base":90000,"buy_kdv":0,"diff":0},
    {"rate":10,"rate_label":"%10","sale_base":8677,"sale_kdv":868,
     "buy_base":80000,"buy_kdv":8000,"diff":-7132},
    {"rate":20,"rate_label":"%20","sale_base":51213,"sale_kdv":10242,
     "buy_base":100000,"buy_kdv":20000,"diff":-9758}])j"));
  EXPECT_EQ(report["totals"], json::parse(R"j({"sale_base":69890,"sale_kdv":11110,
      "buy_base":270000,"buy_kdv":28000,"diff":-16890})j"));
}

TEST_P(MoneyReports, ProfitAndLossTakesCostsOffNetSalesAndAddsOtherIncomeLessExpenses) {
  const json report = result("kar_zarar");
  EXPECT_EQ(report["title"], "Kâr / zarar 2026-11-01 – 2026-11-08");
  EXPECT_EQ(report["columns"], json::parse(R"j([{"key":"item","label":"Kalem","type":"text"},
                                                {"key":"amount","label":"Tutar","type":"money"}])j"));
  // The cost of goods is 12×600 Çay + 2×4400 Şeker + 8000 Gübre + 2×12000 İlaç = 48000, with the
  // returned Şeker taken off again. Then 69890 - 48000 = 21890, and 21890 + 2000 - 500 - 3000 =
  // 20390. An expense without a category is listed as Diğer.
  EXPECT_EQ(report["rows"], json::parse(R"j([
    {"item":"Net satışlar (KDV hariç)","amount":69890},
    {"item":"Satılan malın maliyeti","amount":-48000},
    {"item":"BRÜT KÂR","amount":21890},
    {"item":"Diğer gelir: Faiz","amount":2000},
    {"item":"Gider: Diğer","amount":-500},
    {"item":"Gider: Kira","amount":-3000},
    {"item":"NET KÂR / ZARAR","amount":20390}])j"));
  EXPECT_EQ(report["totals"], json::object());
}

}  // namespace

MARKET_BOTH_DATABASES(MoneyReports);

}  // namespace market::api
