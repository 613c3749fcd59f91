#include <gtest/gtest.h>

#include "market/core/security/credentials.hpp"
#include "market/core/time/wall_clock.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "market/services/fx/fetch.hpp"
#include "tests/kasa/support/log_capture.hpp"
#include "tests/support/api_client.hpp"
#include "tests/support/databases.hpp"
#include "tests/support/fakes/fake_rates_server.hpp"
#include "tests/support/rows.hpp"
#include "tests/support/test_server.hpp"

namespace market::api {
namespace {

using nlohmann::json;
using test::ApiClient;
using test::Backend;

// 09:00 in Istanbul on 10 May 2026.
constexpr std::int64_t T0_MS = 1778392800000;

// A shop computer set up by its owner Ayşe (PIN 1234) with a cashier Can (PIN 5555), on the
// database of the parameter, its rates read from a fake bank.
class CommerceApi : public testing::TestWithParam<Backend> {
 protected:
  // The order matters: the clock and the bank's address must be in place before the server starts,
  // and the set-up call must return the organisation id before add() can write the cashier. A
  // fatal failure here makes GoogleTest skip the test body but still run TearDown, which copes
  // with pointers that were not yet filled.
  void SetUp() override {
    core::set_wall_clock([] { return T0_MS; });
    // The fetch gate outlives a single test, so it is cleared here and again in TearDown. State
    // left by an earlier test could otherwise change how often the bank is asked, and the hit
    // counts are checked.
    services::rates_fetch_gate().clear();
    Environment env{{"MARKET_TCMB_URL", bank.url()}};
    if (GetParam() == Backend::postgres) {
      if (test::postgres_server_url().empty()) GTEST_FAIL() << "MARKET_TEST_DATABASE_URL unset";
      database = std::make_unique<test::ScratchDatabase>(Backend::postgres);
      env["DATABASE_URL"] = database->url();
    }
    server = std::make_unique<test::TestServer>(env);
    api = std::make_unique<ApiClient>(server->client());
    const auto setup = api->post("/api/local/setup",
                                 {{"name", "Bakkal"}, {"owner_name", "Ayşe"}, {"pin", "1234"}});
    ASSERT_EQ(setup.status, 200) << setup.body;
    org = setup.body["org_id"];
    const std::string cashier_id =
        add(db::models::users(),
            {{"name", "Can"}, {"role", "cashier"}, {"pin_hash", core::hash_password("5555")}});
    owner = login(setup.body["owner_id"], "1234");
    cashier = login(cashier_id, "5555");
  }
  // Takes things down in reverse order of use: the client before its server, and the server before
  // the database it works on. The clock goes last, so it stays fixed while the server shuts down.
  void TearDown() override {
    api.reset();
    server.reset();
    database.reset();
    services::rates_fetch_gate().clear();
    core::set_wall_clock(nullptr);
  }

  // Uses EXPECT because ASSERT can't be used in a function that returns a value. A refused login
  // without a token in its reply therefore gives an empty string, and the test carries on to fail
  // at its later requests as well.
  std::string login(const std::string& user, const std::string& pin) {
    const auto reply = api->post("/api/auth/login", {{"user_id", user}, {"pin", pin}});
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.body.value("token", "");
  }

  // Adds a row of the shop's organisation straight to the database; returns its id.
  std::string add(const db::Table& table, json fields) {
    fields["org_id"] = org;
    return test::insert_row(table, fields);
  }

  // Reads through a new session, so the answer is what the server has committed and not a row held
  // from before. The product must exist, as the result is used unchecked.
  std::int64_t price_of(const std::string& product, const std::string& field) {
    db::Session session = db::SessionLocal();
    return session.get(db::models::products(), product)->integer(field);
  }

  test::FakeRatesServer bank;
  std::unique_ptr<test::ScratchDatabase> database;
  std::unique_ptr<test::TestServer> server;
  std::unique_ptr<ApiClient> api;
  std::string org, owner, cashier;
};

TEST_P(CommerceApi, TheCampaignPreviewShowsWhatTheSaleWillTakeOff) {
  const std::string tea = add(db::models::products(), {{"name", "Çay"}, {"sale_price", 500}});
  const std::string rice =
      add(db::models::products(), {{"name", "Pirinç"}, {"sale_price", 1000}, {"category_id", "k"}});
  add(db::models::campaigns(),
      {{"name", "3 al 2 öde"}, {"kind", "x_al_y_ode"}, {"buy_qty", 3}, {"pay_qty", 2}});
  add(db::models::campaigns(), {{"name", "Bakliyat"},
                                {"kind", "yuzde"},
                                {"value", 15},
                                {"scope", "kategori"},
                                {"targets", {"k"}}});
  // The basket campaign has a minimum of 5000, chosen to lie between the two subtotals below, 4625
  // and 5125, so that one request misses it and the other earns it.
  add(db::models::campaigns(),
      {{"name", "Sepet"}, {"kind", "sepet_yuzde"}, {"value", 5}, {"min_total", 5000}});
  // Tea: 7 at 500 = 3500, two free units 1000. Rice: 2.5 kg at 1000 = 2500, 15 % is 375 (two
  // whole units earn no free one). Subtotal 4625: below the basket's minimum.
  const auto reply = api->post(
      "/api/campaigns/preview",
      {{"lines", {{{"product_id", tea}, {"qty", 7}}, {{"product_id", rice}, {"qty", "2,5"}}}}},
      cashier);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body, (json{{"line_extra", {1000, 375}},
                              {"basket_extra", 0},
                              {"names", {"3 al 2 öde", "Bakliyat"}},
                              {"total_extra", 1375}}));
  // Tea at 600 a unit: 4200 less 1200 free, rice as before: subtotal 5125 earns 5 % (256).
  const auto basket = api->post("/api/campaigns/preview",
                                {{"lines",
                                  {{{"product_id", tea}, {"qty", 7}, {"price", 600}},
                                   {{"product_id", rice}, {"qty", "2,5"}}}}},
                                cashier);
  EXPECT_EQ(basket.body["basket_extra"], 256);
  // The sum of the three discounts: 1200 for tea, 375 for rice and 256 for the basket. Five per
  // cent of 5125 is 256.25, of which the fraction is dropped.
  EXPECT_EQ(basket.body["total_extra"], 1831);
  EXPECT_EQ(api->post("/api/campaigns/preview", json::object()).status, 401);
}

TEST_P(CommerceApi, APreviewOfABasketThatDoesNotReadIsRefusedWithItsReason) {
  const std::string tea = add(db::models::products(), {{"name", "Çay"}, {"sale_price", 500}});
  const std::string flour = add(db::models::products(), {{"name", "Un"}, {"sale_price", 1}});
  add(db::models::campaigns(), {{"name", "Unda 20 TL"},
                                {"kind", "tutar"},
                                {"value", 2000},
                                {"scope", "urun"},
                                {"targets", {flour}}});
  auto line = [&](json fields) {
    fields["product_id"] = tea;
    return json{{"lines", {fields}}};
  };
  const std::string qty = "Çay: miktar geçerli bir sayı değil";
  const std::string price = "Çay: fiyat geçerli bir sayı değil";
  const std::string discount = "Çay: indirim oranı geçerli bir sayı değil";
  const std::string line_too_large = "Çay: satır tutarı çok büyük";
  const std::string basket_too_large = "Sepet tutarı çok büyük";
  // 6e15 units at 10 lira each is 6e18 kuruş: one line fits in 64 bits, two do not.
  const json half_the_range = {{"product_id", tea}, {"qty", 6e15}, {"price", 1000}};
  const struct {
    json body;
    std::string detail;
  } cases[] = {
      {{{"lines", 5}}, "Sepet satırları liste olmalı"},
      {{{"lines", {5}}}, "Sepet satırı nesne olmalı"},
      {line({{"qty", {1}}}), qty},
      {line({{"qty", "abc"}}), qty},
      {line({{"qty", 1e300}}), qty},
      {line({{"qty", "1e400"}}), qty},
      {line({{"qty", 1}, {"price", "x"}}), price},
      {line({{"qty", 1}, {"price", 1e300}}), price},
      {line({{"qty", 1}, {"discount_pct", "x"}}), discount},
      {line({{"qty", 1}, {"discount_pct", "inf"}}), discount},
      {line({{"qty", 1}, {"discount_pct", 1e300}}), line_too_large},
      {line({{"qty", 1e12}, {"price", 1e12}}), line_too_large},
      {{{"lines", {half_the_range, half_the_range}}}, basket_too_large},
      {{{"lines", {{{"product_id", flour}, {"qty", 5e15}}}}}, basket_too_large},
  };
  const test::LogCapture log("market");
  for (const auto& c : cases) {
    const auto reply = api->post("/api/campaigns/preview", c.body, cashier);
    EXPECT_EQ(reply.status, 400) << c.body << " -> " << reply.body;
    EXPECT_EQ(reply.body, (json{{"detail", c.detail}, {"code", "hata"}})) << c.body;
  }
  EXPECT_EQ(log.text(), "");
}

TEST_P(CommerceApi, PriceListsAndBulkChangesAreForThoseWhoManageProducts) {
  const std::string flour = add(db::models::products(), {{"name", "Un"}, {"sale_price", 10000}});
  // The list's own -5 per cent would turn 10000 into 9500. The 9000 expected further down can
  // therefore only come from the price set for this item.
  const std::string list =
      add(db::models::price_lists(), {{"name", "Bayi"}, {"kind", "sabit"}, {"percent", -5}});
  const auto missing = api->get("/api/price-lists/nope/items", owner);
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body, (json{{"detail", "Fiyat listesi bulunamadı"}, {"code", "bulunamadi"}}));
  EXPECT_EQ(api->post("/api/price-lists/nope/items", json::object(), owner).status, 404);

  const json items = {{"items", {{{"product_id", flour}, {"price", 9000}}}}};
  const auto refused = api->post("/api/price-lists/" + list + "/items", items, cashier);
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.body["code"], "yetki");
  EXPECT_EQ(api->post("/api/price-lists/" + list + "/items", items, owner).body,
            (json{{"updated", 1}}));
  const auto rows = api->get("/api/price-lists/" + list + "/items", cashier);
  ASSERT_EQ(rows.status, 200);
  EXPECT_EQ(rows.body["list"]["name"], "Bayi");
  EXPECT_EQ(rows.body["rows"], (json{{{"product_id", flour},
                                      {"name", "Un"},
                                      {"barcode", ""},
                                      {"sale_price", 10000},
                                      {"price", 9000},
                                      {"effective", 9000}}}));
  EXPECT_EQ(api->get("/api/price-lists/" + list + "/prices", cashier).body, (json{{flour, 9000}}));
  // Unlike the items address, which answers 404 for an unknown list, the prices address falls back
  // to the plain sale prices.
  EXPECT_EQ(api->get("/api/price-lists/nope/prices", cashier).body, (json{{flour, 10000}}));

  // Ten per cent on 10000 makes 11000, already a multiple of 100, so the rounding step leaves it
  // as it is.
  const json bulk = {{"value", 10}, {"round_to", 100}, {"product_ids", {flour}}};
  EXPECT_EQ(api->post("/api/products/bulk-price", bulk, cashier).status, 403);
  const auto preview = api->post("/api/products/bulk-price", bulk, owner);
  EXPECT_EQ(preview.body,
            (json{{"count", 1},
                  {"rows", {{{"id", flour}, {"name", "Un"}, {"old", 10000}, {"new", 11000}}}}}));
  // Without the apply flag the call is a preview: it reports the new price but the stored one
  // stays.
  EXPECT_EQ(price_of(flour, "sale_price"), 10000);
  json apply = bulk;
  apply["apply"] = true;
  // Applying returns the same body as the preview, with 10000 still shown as the old price, so the
  // rows describe the change and not the state after it.
  EXPECT_EQ(api->post("/api/products/bulk-price", apply, owner).body, preview.body);
  EXPECT_EQ(price_of(flour, "sale_price"), 11000);
  const auto wrong = api->post("/api/products/bulk-price", {{"field", "name"}}, owner);
  EXPECT_EQ(wrong.status, 400);
  EXPECT_EQ(wrong.body, (json{{"detail", "Geçersiz fiyat alanı"}, {"code", "hata"}}));
}

TEST_P(CommerceApi, ThePriceHistoryHidesPurchasePricesFromACashier) {
  const std::string p = add(db::models::products(), {{"name", "Un"}});
  add(db::models::price_history(),
      {{"product_id", p}, {"field", "buy_price"}, {"old", 700}, {"new", 800}});
  // Moves the clock on by one second so that the sale price row is the later of the two. The
  // history lists the newest first, and with equal times the index checks below would have no
  // fixed order to rely on.
  core::set_wall_clock([] { return T0_MS + 1000; });
  add(db::models::price_history(),
      {{"product_id", p}, {"field", "sale_price"}, {"old", 1000}, {"new", 1100}});
  const auto owner_view = api->get("/api/products/" + p + "/price-history", owner);
  ASSERT_EQ(owner_view.status, 200);
  ASSERT_EQ(owner_view.body.size(), 2u);
  EXPECT_EQ(owner_view.body[0]["field"], "sale_price");
  EXPECT_EQ(owner_view.body[1]["old"], 700);
  EXPECT_EQ(owner_view.body[1]["new"], 800);
  // The cashier still gets two rows. The purchase price entry keeps its place and time, and just
  // its old and new amounts become null.
  const auto cashier_view = api->get("/api/products/" + p + "/price-history", cashier);
  ASSERT_EQ(cashier_view.body.size(), 2u);
  EXPECT_EQ(cashier_view.body[0]["new"], 1100);
  EXPECT_TRUE(cashier_view.body[1]["old"].is_null());
  EXPECT_TRUE(cashier_view.body[1]["new"].is_null());
  EXPECT_EQ(cashier_view.body[1]["created_at"], owner_view.body[1]["created_at"]);
}

// The steps build on one another: the fetched rate is replaced by a manual one, and the product
// price and the party balance are then worked out from that manual 32.5.
TEST_P(CommerceApi, RatesComeFromTheBankOrByHandAndDriveForeignPricesAndBalances) {
  const auto fetched = api->get("/api/fx", cashier);
  ASSERT_EQ(fetched.status, 200);
  EXPECT_EQ(fetched.body["kaynak"], "TCMB");
  EXPECT_EQ(fetched.body["USD"]["satis"], 32.1234);
  EXPECT_EQ(bank.hits(), 1);

  EXPECT_EQ(api->post("/api/fx/manual", {{"USD", "32,5"}}, cashier).status, 403);
  // A rate of zero is refused with a message naming the currency; the valid rate that follows is
  // written with a decimal comma.
  const auto zero = api->post("/api/fx/manual", {{"USD", "0"}}, owner);
  EXPECT_EQ(zero.status, 400);
  EXPECT_EQ(zero.body,
            (json{{"detail", "USD kuru sıfırdan büyük bir sayı olmalı"}, {"code", "hata"}}));
  const auto manual = api->post("/api/fx/manual", {{"USD", "32,5"}}, owner);
  ASSERT_EQ(manual.status, 200);
  // One number given by hand serves as both the buying and the selling rate.
  EXPECT_EQ(manual.body["USD"], (json{{"alis", 32.5}, {"satis", 32.5}}));
  EXPECT_EQ(api->get("/api/fx", cashier).body, manual.body);

  const std::string product =
      add(db::models::products(),
          {{"name", "Gübre"}, {"fx_code", "USD"}, {"fx_price", 1000}, {"fx_auto", true}});
  EXPECT_EQ(api->post("/api/fx/update-prices", json::object(), cashier).status, 403);
  EXPECT_EQ(api->post("/api/fx/update-prices", json::object(), owner).body, (json{{"updated", 1}}));
  // 1000 in dollars times 32.5 is 32500. The bank's 32.1234 would have given about 32123, so this
  // also proves which rate was used.
  EXPECT_EQ(price_of(product, "sale_price"), 32500);

  const std::string lira = add(db::models::parties(), {{"name", "Ali"}});
  const std::string usd = add(db::models::parties(), {{"name", "Tedarikçi"}, {"currency", "USD"}});
  // Opens the dollar account with 2000 in foreign currency booked at 60000 in lira, which is a
  // rate of 30.
  add(db::models::ledger(), {{"party_id", usd},
                             {"amount", 60000},
                             {"kind", "acilis"},
                             {"date", "2026-05-10T08:00:00"},
                             {"fx_code", "USD"},
                             {"fx_amount", 2000}});
  EXPECT_EQ(api->get("/api/parties/" + lira + "/fx", cashier).body, json::object());
  // At 32.5 the 2000 are worth 65000, and 65000 less the booked 60000 leaves a difference of 5000.
  EXPECT_EQ(api->get("/api/parties/" + usd + "/fx", cashier).body["kur_farki"], 5000);
  EXPECT_EQ(api->post("/api/parties/" + lira + "/fx-diff", json::object(), owner).body,
            (json{{"detail", "Bu cari dövizli değil"}, {"code", "hata"}}));
  const auto posted = api->post("/api/parties/" + usd + "/fx-diff", json::object(), owner);
  ASSERT_EQ(posted.status, 200) << posted.body;
  EXPECT_EQ(posted.body["posted"], 5000);
  // Posting the difference lifts the lira balance from 60000 to 65000, the value at the current
  // rate.
  EXPECT_EQ(api->get("/api/parties/" + usd + "/fx", cashier).body["balance_tl"], 65000);
  EXPECT_EQ(api->get("/api/parties/nope/fx", cashier).status, 404);
  // The count is unchanged since the first read: neither the manual rate nor the later reads that
  // use it went back to the bank.
  EXPECT_EQ(bank.hits(), 1);
}

INSTANTIATE_TEST_SUITE_P(Databases, CommerceApi,
                         testing::Values(Backend::sqlite, Backend::postgres), test::backend_name);

}  // namespace
}  // namespace market::api
