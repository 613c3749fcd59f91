/*
 * Sets up products and campaigns, sells a basket through the till and checks the discounts, totals
 * and tax in the reply. The first test covers campaigns on single lines and a basket minimum that
 * is not reached; the second covers a basket campaign at its minimum and a sale that opts out.
 * Amounts are whole hundredths of a lira.
 */
#include <gtest/gtest.h>

#include "market/db/models/master.hpp"
#include "tests/api/trade/till_fixture.hpp"

namespace market::api {
namespace {

using nlohmann::json;
namespace models = db::models;

class SaleCampaigns : public test::TillTest {
 protected:
  void SetUp() override {
    TillTest::SetUp();
    // No test here receives stock, so sales must be allowed to take it below zero.
    set_branch_settings({{"eksi_stok", true}});
  }

  db::RowPtr campaign(const std::string& name, const json& fields) {
    json all = {{"name", name}};
    all.update(fields);
    return add(models::campaigns(), all);
  }

  static json line(const db::Row& product, json qty) {
    return {{"product_id", product.id()}, {"qty", std::move(qty)}};
  }
};

TEST_P(SaleCampaigns, EachLineGetsItsLargestCampaignAndNoBasketBelowItsMinimum) {
  const db::RowPtr fruit = add(models::categories(), {{"name", "Manav"}});
  const db::RowPtr apple =
      product("Elma", 1000, {{"category_id", fruit->id()}, {"track_lot", false}, {"kdv_rate", 1}});
  const db::RowPtr cheese = product("Peynir", 20000, {{"track_lot", false}, {"unit", "kg"}});
  const db::RowPtr soap = product("Sabun", 500, {{"track_lot", false}, {"kdv_rate", 20}});
  const db::RowPtr salt = product("Tuz", 1000, {{"track_lot", false}});
  campaign("Manav %10",
           {{"kind", "yuzde"}, {"value", 10}, {"scope", "kategori"}, {"targets", {fruit->id()}}});
  campaign("Peynir 150",
           {{"kind", "tutar"}, {"value", 150}, {"scope", "urun"}, {"targets", {cheese->id()}}});
  campaign("Sabun 3 al 2 öde", {{"kind", "x_al_y_ode"},
                                {"buy_qty", 3},
                                {"pay_qty", 2},
                                {"scope", "urun"},
                                {"targets", {soap->id()}}});
  // Both campaigns on salt are worth 120 on its price of 1000, which makes a tie.
  campaign("Tuz %12",
           {{"kind", "yuzde"}, {"value", 12}, {"scope", "urun"}, {"targets", {salt->id()}}});
  campaign("Tuz 120",
           {{"kind", "tutar"}, {"value", 120}, {"scope", "urun"}, {"targets", {salt->id()}}});
  // The next three would each halve the lines if they applied, but one has ended, one has not
  // begun and one is switched off.
  campaign("Bitti", {{"kind", "yuzde"}, {"value", 50}, {"end_date", "2026-11-07"}});
  campaign("Yarın", {{"kind", "yuzde"}, {"value", 50}, {"start_date", "2026-11-09"}});
  campaign("Kapalı", {{"kind", "yuzde"}, {"value", 50}, {"active", false}});
  campaign("Sepet %5", {{"kind", "sepet_yuzde"}, {"value", 5}, {"min_total", 30000}});

  const auto reply =
      sell({{"lines", {line(*apple, 2), line(*cheese, "0,5"), line(*soap, 7), line(*salt, 1)}}},
           cashier);
  ASSERT_EQ(reply.status, 200) << reply.body;
  const json& lines = reply.body["lines"];
  // The tax is contained in the total: 1800 at 1 % holds 1800 * 1 / 101 = 17.8, rounded to 18, and
  // 2500 at 20 % holds 2500 * 20 / 120 = 416.7, rounded to 417. Seven soaps make two full groups
  // of three, so two are free and 3500 falls by 1000.
  const struct {
    std::int64_t campaign_discount, total, kdv;
  } expected[] = {
      {200, 1800, 18},    // 10 % of 2000
      {75, 9925, 902},    // 150 per kg on 0.5 kg
      {1000, 2500, 417},  // two of seven free
      {120, 880, 80},     // 12 % and 120 tie: one of them only
  };
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(lines[i]["campaign_discount"], expected[i].campaign_discount) << i;
    EXPECT_EQ(lines[i]["discount"], expected[i].campaign_discount) << i;
    EXPECT_EQ(lines[i]["total"], expected[i].total) << i;
    EXPECT_EQ(lines[i]["kdv"], expected[i].kdv) << i;
  }
  // Subtotal 15105 is below the basket's minimum: no basket discount.
  EXPECT_EQ(reply.body["total"], 15105);
  // Before discounts the lines are 2000 + 10000 + 3500 + 1000; taking off 200 + 75 + 1000 + 120
  // leaves 15105.
  EXPECT_EQ(reply.body["gross"], 16500);
  EXPECT_EQ(reply.body["discount"], 1395);
  EXPECT_EQ(reply.body["kdv"], 18 + 902 + 417 + 80);
  EXPECT_EQ(reply.body["campaigns"].size(), 4u);
  EXPECT_EQ(reply.body["campaigns"][0], "Manav %10");
  EXPECT_EQ(reply.body["campaigns"][1], "Peynir 150");
  EXPECT_EQ(reply.body["campaigns"][2], "Sabun 3 al 2 öde");
  // Either name is right after a tie, but only one may be listed.
  EXPECT_TRUE(reply.body["campaigns"][3] == "Tuz %12" || reply.body["campaigns"][3] == "Tuz 120");
}

TEST_P(SaleCampaigns, ABasketCampaignLowersTheTotalEvenForACashierWithoutTheDiscountRight) {
  const db::RowPtr tv = product("Pompa", 30000, {{"track_lot", false}, {"kdv_rate", 20}});
  // The minimum equals the price of the one item sold, so reaching it exactly must be enough.
  campaign("Sepet %5", {{"kind", "sepet_yuzde"}, {"value", 5}, {"min_total", 30000}});
  const auto reply = sell({{"lines", {line(*tv, 1)}}}, cashier);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body["campaigns"], json({"Sepet %5"}));
  EXPECT_EQ(reply.body["total"], 28500);
  EXPECT_EQ(reply.body["discount"], 1500);
  // Tax falls with the basket discount: 30000 holds 5000 at 20 %, and 5 % of that is 250.
  EXPECT_EQ(reply.body["kdv"], 5000 - 250);
  // The basket discount lowers the document's total, not the line's.
  EXPECT_EQ(reply.body["lines"][0]["total"], 30000);
  EXPECT_EQ(reply.body["paid"], 28500);

  const auto plain = sell({{"lines", {line(*tv, 1)}}, {"no_campaign", true}}, cashier);
  ASSERT_EQ(plain.status, 200) << plain.body;
  EXPECT_EQ(plain.body["campaigns"], json::array());
  EXPECT_EQ(plain.body["total"], 30000);
}

MARKET_BOTH_DATABASES(SaleCampaigns);

}  // namespace
}  // namespace market::api
