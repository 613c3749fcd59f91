#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "tests/api/trade/till_fixture.hpp"

namespace market::api {
namespace {

using nlohmann::json;
namespace models = db::models;

constexpr std::int64_t DAY_MS = 24 * 3600 * 1000;

// A shop on 8 November 2026 with sales on 20 and 30 October, 2 November and today, a party
// with an old debt and a credit sale, lots in and out of date, a product under its minimum,
// documents waiting for the Ministry, and instalments and cheques falling due.
class Dashboard : public test::TillTest {
 protected:
  void SetUp() override {
    TillTest::SetUp();
    fertiliser = product("Gübre", 10000, {{"min_stock", 20000}});
    receive(*fertiliser, 10000);
    const db::RowPtr spray = product("İlaç", 5000, {{"track_lot", true}});
    receive(*spray, 2000, "A", "2026-11-01");
    receive(*spray, 3000, "B", "2027-01-15");
    receive(*spray, 1000, "C", "2027-06-01");
    ali = party("Ali Çiftçi", {{"credit_limit", 10000000}});
    add(models::ledger(), {{"party_id", ali->id()},
                           {"amount", 4000},
                           {"kind", "acilis"},
                           {"date", "2026-09-01T09:00:00"}});
    add(models::installments(),
        {{"party_id", ali->id()}, {"due_date", "2026-10-15"}, {"amount", 3000}, {"paid", 1000}});
    add(models::checks(), {{"party_id", ali->id()},
                           {"amount", 500},
                           {"due_date", "2026-11-05"},
                           {"date", "2026-10-05T09:00:00"}});
    add(models::checks(), {{"direction", "verilen"},
                           {"status", "verildi"},
                           {"amount", 700},
                           {"due_date", "2026-11-20"},
                           {"date", "2026-10-05T09:00:00"}});
    add(models::cash_accounts(), {{"name", "Eski kasa"}, {"active", false}});
    for (const json& statuses : {json{{"bku_status", "bekliyor"}}, json{{"gts_status", "bekliyor"}},
                                 json{{"bku_status", "iptal_bekliyor"}},
                                 json{{"bku_status", "bekliyor"}, {"status", "iptal"}},
                                 json{{"gts_status", "iptal_bekliyor"}}}) {
      json doc = {{"doc_type", "alis"}, {"date", "2026-10-01T09:00:00"}};
      doc.update(statuses);
      add(models::documents(), doc);
    }
    for (const auto& [days_ago, units] : {std::pair{19, 1}, std::pair{9, 2}, std::pair{6, 1}}) {
      now_ms -= days_ago * DAY_MS;
      sell_for_cash(units);
      now_ms += days_ago * DAY_MS;
    }
    sell_for_cash(1);
    const auto credit = sell({{"lines", {{{"product_id", fertiliser->id()}, {"qty", 1}}}},
                              {"party_id", ali->id()},
                              {"payments", {{{"method", "veresiye"}, {"amount", 10000}}}}});
    ASSERT_EQ(credit.status, 200) << credit.body;
  }

  void sell_for_cash(int units) {
    const auto reply = sell({{"lines", {{{"product_id", fertiliser->id()}, {"qty", units}}}}});
    ASSERT_EQ(reply.status, 200) << reply.body;
  }

  db::RowPtr fertiliser, ali;
};

// The figures everyone sees: expiring and expired lots, critical stock, documents waiting for
// the Ministry, and what falls due today or fell due before.
void expect_till_figures(const json& d) {
  EXPECT_EQ(d["expiring"], 2);
  EXPECT_EQ(d["expired"], 1);
  EXPECT_EQ(d["low_stock"], 1);
  EXPECT_EQ(d["pending_regulatory"], 3);
  EXPECT_EQ(d["due_today"], 3);
  EXPECT_EQ(d["due_today_total"], 12500);
}

TEST_P(Dashboard, TheOwnerSeesEveryFigureOfTodayAndTheMonth) {
  const auto reply = api->get("/api/dashboard", owner);
  ASSERT_EQ(reply.status, 200) << reply.body;
  const json& d = reply.body;
  expect_till_figures(d);
  EXPECT_EQ(d["month_total"], 30000);
  EXPECT_EQ(d["month_count"], 3);
  EXPECT_EQ(d["receivable"], 14000);
  EXPECT_EQ(d["overdue"], 4000);

  ASSERT_EQ(d["chart"].size(), 3u) << "20 October is before the chart's 14 days";
  const char* days[] = {"2026-10-30", "2026-11-02", "2026-11-08"};
  const int counts[] = {1, 1, 2};
  const int totals[] = {20000, 10000, 20000};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(d["chart"][i]["day"], days[i]);
    EXPECT_EQ(d["chart"][i]["count"], counts[i]);
    EXPECT_EQ(d["chart"][i]["total"], totals[i]);
    EXPECT_EQ(d["chart"][i]["net"], totals[i]);
  }
  EXPECT_EQ(d["chart"][2]["credit"], 10000);
  const auto summary =
      api->get("/api/reports/satis_ozet?date_from=2026-10-26&date_to=2026-11-08", owner);
  EXPECT_EQ(d["chart"], summary.body["rows"]);

  EXPECT_EQ(d["accounts"],
            json({{{"name", "Banka hesabı"}, {"kind", "banka"}, {"balance", 0}},
                  {{"name", "Merkez kasa"}, {"kind", "kasa"}, {"balance", 50000}},
                  {{"name", "POS (kredi kartı)"}, {"kind", "pos"}, {"balance", 0}}}));

  const json& today = d["today"];
  EXPECT_EQ(today["date"], "2026-11-08");
  EXPECT_EQ(today["sales_count"], 2);
  EXPECT_EQ(today["sales_total"], 20000);
  EXPECT_EQ(today["credit_total"], 10000);
  EXPECT_EQ(today["returns_total"], 0);
  EXPECT_EQ(today["cash_expected"], 50000);
  EXPECT_EQ(today, api->get("/api/cash/day", owner).body);
}

TEST_P(Dashboard, ACashierSeesTheTillsFiguresButNoneOfTheReportsFigures) {
  const auto reply = api->get("/api/dashboard", cashier);
  ASSERT_EQ(reply.status, 200) << reply.body;
  const json& d = reply.body;
  for (const char* hidden :
       {"month_total", "month_count", "receivable", "overdue", "chart", "accounts"}) {
    EXPECT_TRUE(d.contains(hidden)) << hidden;
    EXPECT_TRUE(d[hidden].is_null()) << hidden << " " << d[hidden];
  }
  expect_till_figures(d);
  // A cashier manages the till's cash, so today's summary is the one the cash screen shows.
  EXPECT_EQ(d["today"]["sales_total"], 20000);
  EXPECT_EQ(d["today"], api->get("/api/cash/day", cashier).body);
}

// The start screen counts critical stock and expiring lots on its own; its counts must stay
// the rows of those reports: a product at its minimum, one never stocked, one out of sale,
// one without a minimum, and lots past, within and beyond the 90 days, one whose date is no
// calendar date, one sold out and one oversold.
TEST_P(Dashboard, ItsStockFiguresAreTheRowsOfTheStockReports) {
  const db::RowPtr at_minimum = product("Tohum", 1000, {{"min_stock", 5000}});
  receive(*at_minimum, 5000);
  product("Hiç gelmedi", 1000, {{"min_stock", 1000}});
  const db::RowPtr out_of_sale = product("Pasif", 1000, {{"min_stock", 9000}, {"active", false}});
  receive(*out_of_sale, 1000);
  receive(*product("Sınırsız", 1000), 1000);
  const db::RowPtr lots = product("Aşı", 1000, {{"track_lot", true}});
  receive(*lots, 1000, "D", "2026-10-30");
  receive(*lots, 1000, "E", "2027-02-06");
  receive(*lots, 1000, "F", "2027-02-07");
  receive(*lots, 1000, "G", "2026-02-30");
  receive(*lots, 1000, "H", "2026-12-01");
  receive(*lots, -1000, "H", "2026-12-01");
  receive(*lots, -500, "I", "2026-10-01");
  const json d = api->get("/api/dashboard", owner).body;
  const auto rows = [&](const std::string& report) {
    const auto reply = api->get("/api/reports/" + report, owner);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.body["rows"];
  };
  EXPECT_EQ(d["low_stock"], rows("kritik_stok").size());
  EXPECT_EQ(d["low_stock"], 3);
  const json expiring = rows("skt?days=90");
  EXPECT_EQ(d["expiring"], expiring.size());
  EXPECT_EQ(d["expired"], std::count_if(expiring.begin(), expiring.end(),
                                        [](const json& row) { return row["days_left"] < 0; }));
  EXPECT_EQ(d["expiring"], 4);
  EXPECT_EQ(d["expired"], 2);
}

// What falls due is counted and summed without the calendar's rows; the figures must stay
// its rows: instalments paid, partly paid, not yet due and removed, and cheques and notes
// cashed, endorsed, bounced, in portfolio and given.
TEST_P(Dashboard, ItsDueFiguresAreTheRowsOfTheDueCalendar) {
  const struct {
    std::int64_t amount, paid;
    const char* due;
    bool deleted;
  } installments[] = {
      {2000, 2000, "2026-11-01", false}, {2000, 500, "2026-11-08", false},
      {2000, 0, "2026-11-09", false},    {2000, 0, "2026-11-02", true},
      {2000, 2500, "2026-11-03", false},
  };
  for (const auto& due : installments) {
    add(models::installments(), {{"party_id", ali->id()},
                                 {"due_date", due.due},
                                 {"amount", due.amount},
                                 {"paid", due.paid},
                                 {"deleted", due.deleted}});
  }
  const struct {
    const char *direction, *status;
    std::int64_t amount;
  } checks[] = {{"alinan", "tahsil", 100},      {"alinan", "ciro", 200},
                {"alinan", "karsiliksiz", 300}, {"alinan", "portfoy", 400},
                {"verilen", "verildi", 800},    {"verilen", "odendi", 1600}};
  for (const auto& check : checks) {
    add(models::checks(), {{"party_id", ali->id()},
                           {"direction", check.direction},
                           {"status", check.status},
                           {"amount", check.amount},
                           {"due_date", "2026-11-07"},
                           {"date", "2026-10-07T09:00:00"}});
  }
  const json d = api->get("/api/dashboard", owner).body;
  const auto calendar =
      api->get("/api/reports/vade?date_from=0000-00-00&date_to=2026-11-08", owner);
  ASSERT_EQ(calendar.status, 200) << calendar.body;
  EXPECT_EQ(d["due_today"], calendar.body["rows"].size());
  EXPECT_EQ(d["due_today_total"], calendar.body["totals"]["amount"]);
  EXPECT_EQ(d["due_today"], 3 + 1 + 2);
  EXPECT_EQ(d["due_today_total"], 12500 + 1500 + 400 - 800);
}

// The Ministry's figure counts documents, not reports: one waiting for both is one document,
// and neither a removed nor a cancelled one counts.
TEST_P(Dashboard, ADocumentWaitingForBothMinistryReportsCountsOnce) {
  for (const json& statuses : {json{{"bku_status", "bekliyor"}, {"gts_status", "bekliyor"}},
                               json{{"bku_status", "iptal_bekliyor"}, {"gts_status", "bekliyor"}},
                               json{{"bku_status", "bildirildi"}, {"gts_status", "bekliyor"}},
                               json{{"gts_status", "bekliyor"}, {"deleted", true}},
                               json{{"gts_status", "bekliyor"}, {"status", "iptal"}}}) {
    json doc = {{"doc_type", "satis"}, {"date", "2026-11-02T09:00:00"}};
    doc.update(statuses);
    add(models::documents(), doc);
  }
  EXPECT_EQ(api->get("/api/dashboard", cashier).body["pending_regulatory"], 3 + 3);
}

MARKET_BOTH_DATABASES(Dashboard);

}  // namespace
}  // namespace market::api
