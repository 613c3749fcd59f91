/*
 * Stocks a small shop with one known trading history for the report tests and offers helpers to
 * fetch a report. Set-up creates the products and parties, buys goods, then sells, cancels and
 * returns some of them through the API. Cash vouchers, cheques and one odd stock move are written
 * straight to the tables. The order matters, because sales draw on the purchase posted before
 * them, and expected totals elsewhere are worked out from these very numbers.
 */
#include "tests/api/reports/report_shop.hpp"

#include <gtest/gtest.h>

#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"

namespace market::test {
namespace {

using nlohmann::json;
namespace models = db::models;

// Here units are whole units, unlike quantities written straight to the tables. Keys in extra are
// merged last and replace a default of the same name.
json line(const db::Row& product, std::int64_t units, const json& extra = json::object()) {
  json out = {{"product_id", product.id()}, {"qty", units}};
  out.update(extra);
  return out;
}

}  // namespace

void ReportShop::SetUp() {
  UndoTest::SetUp();
  // A fatal failure in the base set-up only leaves that function. Going on would use fixture
  // members that may never have been filled.
  if (HasFatalFailure()) return;
  viewer = sign_in("Deniz", "cashier", {"reports.view"});
  const std::string drinks = add(models::categories(), {{"name", "İçecek"}})->id();
  fide = product("Fide", 300, {{"kdv_rate", 20}, {"buy_price", 200}, {"track_lot", false}});
  gubre = product("Gübre", 10000,
                  {{"kdv_rate", 0}, {"unit", "kg"}, {"brand", "Toprak"}, {"track_lot", false}});
  tohum = product("Tohum", 1000, {{"kdv_rate", 0}, {"min_stock", 5000}, {"track_lot", false}});
  cay =
      product("Çay", 1000,
              {{"kdv_rate", 20}, {"brand", "Rize"}, {"category_id", drinks}, {"track_lot", false}});
  ilac = product("İlaç", 25000, {{"kdv_rate", 20}});
  seker = product("Şeker", 5000, {{"kdv_rate", 10}, {"min_stock", 20000}, {"track_lot", false}});
  product("Eski", 100, {{"active", false}});
  ali = party("Ali Veli", {{"phone", "05320000001"}, {"village", "Yeniköy"}});
  ayse = party("Ayşe Çiftçi", {{"phone", "05320000002"}});
  tedarik = party("Tedarik A.Ş.", {{"kind", "tedarikci"}});

  // A failed call is recorded but does not stop the set-up. If an id is then missing from the
  // reply, turning it into a string throws.
  const auto ok = [](const ApiReply& reply) {
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.body;
  };
  // Tests pick lines by position, Gübre being index 4, so new lines belong at the end. İlaç comes
  // in two lots with different expiry dates.
  purchase_id =
      ok(api->post("/api/purchases",
                   {{"party_id", tedarik->id()},
                    {"date", "2026-11-01T09:00:00"},
                    {"lines",
                     {line(*cay, 100, {{"price", 600}}),
                      line(*ilac, 2, {{"price", 12000}, {"lot", "L1"}, {"skt", "2026-11-20"}}),
                      line(*ilac, 3, {{"price", 12000}, {"lot", "L2"}, {"skt", "2027-03-01"}}),
                      line(*seker, 20, {{"price", 4400}}), line(*gubre, 10, {{"price", 8000}}),
                      line(*tohum, 20, {{"price", 500}})}}},
                   owner))["id"];
  // Seen from 8 November these dates are 130, 80, 49 and 19 days past and one still ahead, so each
  // ageing bucket gets one sale. Amounts rise from 1000 to 5000, which makes a misplaced one show
  // up. The loop bound must match the length of this list.
  const char* tohum_dues[] = {"2026-07-01", "2026-08-20", "2026-09-20", "2026-10-20", "2026-12-01"};
  for (std::int64_t units = 1; units <= 5; ++units) {
    ok(sell({{"lines", {line(*tohum, units)}},
             {"party_id", ayse->id()},
             {"date", "2026-04-01T10:00:00"},
             {"due_date", tohum_dues[units - 1]},
             {"payments", {{{"method", "veresiye"}, {"amount", units * 1000}}}}}));
  }
  // With no payments given, the full 21000 shows up as cash in the till. The discount does not
  // divide evenly between the two KDV rates, so rounding is put to the test.
  ok(sell({{"lines", {line(*cay, 12), line(*seker, 2)}},
           {"date", "2026-11-03T11:00:00"},
           {"doc_discount", 1000}}));
  ok(sell({{"lines", {line(*gubre, 1)}}, {"date", "2026-11-04T10:00:00"}}));
  ok(sell(
      {{"lines", {line(*ilac, 2)}},
       {"party_id", ali->id()},
       {"date", "2026-11-05T15:00:00"},
       {"due_date", "2026-12-05"},
       {"payments",
        {{{"method", "nakit"}, {"amount", 20000}}, {{"method", "veresiye"}, {"amount", 30000}}}}}));
  const json cancelled = ok(sell({{"lines", {line(*cay, 5)}}, {"date", "2026-11-06T12:00:00"}}));
  cancelled_no = cancelled["no"];
  ok(cancel(cancelled["id"], "Yanlış fiş"));
  const json returned = ok(sell(
      {{"lines", {line(*seker, 1)}}, {"party_id", ali->id()}, {"date", "2026-11-07T09:00:00"}}));
  return_no =
      ok(give_back(returned["id"], {{"lines", {back(returned, 0, 1)}}, {"note", "Bozuk"}}))["no"];
  // With the clock at 8 November, one lot expired yesterday and the other expires today, which
  // covers both sides of the boundary.
  for (const auto& [lot, skt] : {std::pair{"L0", "2026-11-07"}, std::pair{"LT", "2026-11-08"}}) {
    ok(api->post(
        "/api/stock/adjust",
        {{"product_id", ilac->id()}, {"kind", "acilis"}, {"qty", 1}, {"lot", lot}, {"skt", skt}},
        owner));
  }
  // Month 13 makes this expiry no calendar date, so the reports have to answer even with such a
  // value in stock.
  add(models::stock_moves(), {{"product_id", fide->id()},
                              {"warehouse_id", warehouse},
                              {"qty", 1000},
                              {"kind", "acilis"},
                              {"lot", "X"},
                              {"skt", "2026-13-01"},
                              {"date", "2026-11-02T08:00:00"}});

  const std::string rent = add(models::expense_categories(), {{"name", "Kira"}})->id();
  const std::string interest =
      add(models::expense_categories(), {{"name", "Faiz"}, {"direction", "gelir"}})->id();
  const std::string kasa = account("kasa");
  // The caller gives the sign: negative for money out, positive for money in. Nothing fills in the
  // user on this path, so the name is set by hand to match the rows made through the API.
  const auto voucher = [&](const char* kind, std::int64_t amount, const json& category,
                           const char* date, const char* description) {
    add(models::cash_moves(), {{"account_id", kasa},
                               {"amount", amount},
                               {"kind", kind},
                               {"category_id", category},
                               {"date", date},
                               {"description", description},
                               {"user_name", "Ayşe"}});
  };
  voucher("gider", -3000, rent, "2026-11-02T10:00:00", "Kasım kirası");
  voucher("gider", -500, nullptr, "2026-11-03T18:00:00", "Çöp torbası");
  voucher("gelir", 2000, interest, "2026-11-04T18:00:00", "Mevduat faizi");

  // Amounts are positive in both directions; direction alone tells a cheque received from one
  // given.
  const auto check = [&](const char* kind, const char* direction, const json& party,
                         std::int64_t amount, const char* due, const char* status,
                         const char* drawer) {
    add(models::checks(), {{"kind", kind},
                           {"direction", direction},
                           {"party_id", party},
                           {"amount", amount},
                           {"due_date", due},
                           {"status", status},
                           {"drawer", drawer},
                           {"date", "2026-11-01"}});
  };
  check("cek", "alinan", ali->id(), 7000, "2026-11-15", "portfoy", "Ali Veli");
  check("senet", "alinan", nullptr, 1500, "2026-11-20", "portfoy", "Mehmet");
  check("senet", "verilen", tedarik->id(), 4000, "2026-12-01", "verildi", "");
  // Already collected, so it must not turn up in the due calendar.
  check("cek", "alinan", ali->id(), 900, "2026-11-10", "tahsil", "Ali Veli");

  order("siparis", *ali, {{tohum.get(), 4000, 4000, 0}});
  order("tsiparis", *tedarik, {{seker.get(), 1000, 4400, 400}});
}

ApiReply ReportShop::report(const std::string& key, const std::string& query,
                            const std::string& token) {
  return api->get("/api/reports/" + key + query, token);
}

// On a failed request the test is marked as failed and an empty report of the usual shape is
// returned, so callers can still loop over the rows and compare totals.
json ReportShop::result(const std::string& key, const std::string& query) {
  const ApiReply reply = report(key, query);
  if (reply.status == 200) return reply.body;
  ADD_FAILURE() << key << query << ": " << reply.status << " " << reply.body;
  return {{"title", nullptr},
          {"columns", json::array()},
          {"rows", json::array()},
          {"totals", json::object()}};
}

}  // namespace market::test
