/*
 * Checks how apply_campaigns turns campaign rows and basket lines into one extra discount per
 * line, one for the basket and the names of the campaigns that took effect. Rows are built in
 * memory from JSON, so no session is involved. Quantities are in thousandths of a unit and money
 * is in kuruş. Line campaigns are settled first and the basket percentage is taken from what they
 * leave, so a change to a line rule can also move basket figures.
 */
#include "market/services/pricing/campaigns.hpp"

#include <gtest/gtest.h>

#include "market/db/models/master.hpp"

namespace market::services {
namespace {

using nlohmann::json;

// Each JSON member sets the column of the same name; columns that are not named stay as
// db::Row::create left them.
db::RowPtr row(const db::Table& table, const json& fields) {
  db::RowPtr r = db::Row::create(table);
  for (const auto& [column, value] : fields.items()) r->set(column, db::Value(value));
  return r;
}

db::RowPtr campaign(const json& fields) {
  return row(db::models::campaigns(), fields);
}

// The id doubles as the name. An empty category leaves category_id unset, which gives a product
// that no category scope can match.
db::RowPtr product(const std::string& id, const std::string& category = "") {
  json fields = {{"id", id}, {"name", id}, {"org_id", "org"}};
  if (!category.empty()) fields["category_id"] = category;
  return row(db::models::products(), fields);
}

// A line without its own discount: total = price × quantity.
BasketLine line(const db::RowPtr& p, std::int64_t qty, std::int64_t price) {
  // The line holds a raw pointer, so the caller's RowPtr must outlive it. The integer division
  // drops fractions of a kuruş: 2999 thousandths at 500 total 1499.
  return {p.get(), qty, price, price * qty / 1000};
}

// Each case runs one campaign against one line. For x_al_y_ode only whole units form groups: 7000
// is 7 units, two groups of 3, each with 3 - 2 = 1 unit free, so 2 × 500 = 1000. For tutar the
// amount follows the fractional quantity: 150 × 500 / 1000 = 75.
TEST(Campaigns, EachLineKindGivesItsDiscount) {
  const db::RowPtr pieces = product("p1");
  const struct {
    std::string what;
    json campaign;
    BasketLine line;
    std::int64_t extra;
  } cases[] = {
      {"3 for 2 on 7 pieces at 500: two free units",
       {{"kind", "x_al_y_ode"}, {"buy_qty", 3}, {"pay_qty", 2}},
       line(pieces, 7000, 500),
       1000},
      {"buy 2 pay 1 on 2.5 kg at 1000: one free unit",
       {{"kind", "x_al_y_ode"}, {"buy_qty", 2}, {"pay_qty", 1}},
       line(pieces, 2500, 1000),
       1000},
      {"3 for 2 under three whole units gives nothing",
       {{"kind", "x_al_y_ode"}, {"buy_qty", 3}, {"pay_qty", 2}},
       line(pieces, 2999, 500),
       0},
      {"the free unit is priced before the line's own discount",
       {{"kind", "x_al_y_ode"}, {"buy_qty", 2}, {"pay_qty", 1}},
       BasketLine{pieces.get(), 2000, 1000, 1800},
       1000},
      {"buy 2 pay 2 is no campaign",
       {{"kind", "x_al_y_ode"}, {"buy_qty", 2}, {"pay_qty", 2}},
       line(pieces, 4000, 500),
       0},
      {"buy 2 pay 0 is no campaign",
       {{"kind", "x_al_y_ode"}, {"buy_qty", 2}, {"pay_qty", 0}},
       line(pieces, 4000, 500),
       0},
      {"150 kuruş a unit on 0.5 kg",
       {{"kind", "tutar"}, {"value", 150}},
       line(pieces, 500, 1000),
       75},
      {"only the integer part of the amount counts",
       {{"kind", "tutar"}, {"value", 150.9}},
       line(pieces, 2000, 1000),
       300},
      {"10 % of the line total, half away from zero",
       {{"kind", "yuzde"}, {"value", 10}},
       line(pieces, 1000, 1235),
       124},
      {"a discount is capped at the line total",
       {{"kind", "tutar"}, {"value", 700}},
       line(pieces, 1000, 500),
       500},
  };
  for (const auto& c : cases) {
    const CampaignDiscounts got = apply_campaigns({campaign(c.campaign)}, {c.line});
    // Comparing the whole vector also requires an entry for a line that earned nothing, so
    // positions keep matching the basket lines.
    EXPECT_EQ(got.line_extra, std::vector<std::int64_t>{c.extra}) << c.what;
    EXPECT_EQ(got.basket_extra, 0) << c.what;
    // A campaign that yields 0 must not be named.
    EXPECT_EQ(got.names.size(), c.extra > 0 ? 1u : 0u) << c.what;
  }
}

// Discounts on one line never add up: 120 and 120 give 120, not 240, and only the winner is named.
TEST(Campaigns, ALineGetsOnlyItsLargestDiscountAndATieKeepsTheFirst) {
  const db::RowPtr p = product("p1");
  const db::RowPtr ten_pct = campaign({{"name", "Yüzde on"}, {"kind", "yuzde"}, {"value", 10}});
  const db::RowPtr per_unit = campaign({{"name", "Tutar"}, {"kind", "tutar"}, {"value", 120}});
  const db::RowPtr bigger = campaign({{"name", "Büyük"}, {"kind", "tutar"}, {"value", 200}});
  // 1 unit at 1200: 10 % and 120 a unit both give 120.
  const BasketLine one = line(p, 1000, 1200);
  EXPECT_EQ(apply_campaigns({ten_pct, per_unit}, {one}),
            (CampaignDiscounts{{120}, 0, {"Yüzde on"}}));
  // The same two campaigns in reverse order: the amount stays 120, but the name follows whichever
  // came first.
  EXPECT_EQ(apply_campaigns({per_unit, ten_pct}, {one}), (CampaignDiscounts{{120}, 0, {"Tutar"}}));
  EXPECT_EQ(apply_campaigns({ten_pct, bigger, per_unit}, {one}),
            (CampaignDiscounts{{200}, 0, {"Büyük"}}));
}

TEST(Campaigns, ScopeSelectsProductsByCategoryOrByIdAndNamesOnlyWhatApplied) {
  const db::RowPtr bread = product("bread", "bakery");
  const db::RowPtr milk = product("milk", "dairy");
  const db::RowPtr loose = product("loose");
  // The numeric 7 among the targets checks that an entry that is not text neither fails nor stops
  // "bakery" from matching.
  const db::RowPtr bakery = campaign({{"name", "Fırın"},
                                      {"kind", "yuzde"},
                                      {"value", 10},
                                      {"scope", "kategori"},
                                      {"targets", {"bakery", 7}}});
  const db::RowPtr only_milk = campaign({{"name", "Süt"},
                                         {"kind", "tutar"},
                                         {"value", 50},
                                         {"scope", "urun"},
                                         {"targets", {"milk"}}});
  // Bread earns 10 % of 2000 = 200 and milk 50 × 3 = 150. The loose product has neither a matching
  // category nor a matching id, so it gets 0.
  const CampaignDiscounts got =
      apply_campaigns({bakery, only_milk},
                      {line(bread, 2000, 1000), line(milk, 3000, 400), line(loose, 1000, 1000)});
  EXPECT_EQ(got, (CampaignDiscounts{{200, 150, 0}, 0, {"Fırın", "Süt"}}));
}

// At 50000 the line campaign leaves 49999, just short of the minimum; at 50001 it leaves exactly
// 50000, which qualifies and gives 5000. The basket campaign is passed first to show that the
// order of the argument does not put it ahead of line discounts.
TEST(Campaigns, TheBasketCampaignStartsAtItsMinimumAfterLineDiscounts) {
  const db::RowPtr p = product("p1");
  const db::RowPtr line_campaign = campaign({{"name", "Satır"}, {"kind", "tutar"}, {"value", 1}});
  const db::RowPtr basket =
      campaign({{"name", "Sepet"}, {"kind", "sepet_yuzde"}, {"value", 10}, {"min_total", 50000}});
  const struct {
    std::int64_t price;  // one unit; the line campaign takes 1 kuruş off
    std::int64_t basket_extra;
    std::vector<std::string> names;
  } cases[] = {{50000, 0, {"Satır"}}, {50001, 5000, {"Satır", "Sepet"}}};
  for (const auto& c : cases) {
    const CampaignDiscounts got =
        apply_campaigns({basket, line_campaign}, {line(p, 1000, c.price)});
    EXPECT_EQ(got.line_extra, std::vector<std::int64_t>{1}) << c.price;
    EXPECT_EQ(got.basket_extra, c.basket_extra) << c.price;
    EXPECT_EQ(got.names, c.names) << c.price;
  }
}

TEST(Campaigns, OnlyTheLargestBasketCampaignAppliesWhateverItsScope) {
  const db::RowPtr p = product("p1");
  // Its target is not in the basket, yet the campaign still applies below, because scope has no
  // effect on sepet_yuzde.
  const db::RowPtr small = campaign({{"name", "B küçük"},
                                     {"kind", "sepet_yuzde"},
                                     {"value", 5},
                                     {"scope", "urun"},
                                     {"targets", {"other"}}});
  const db::RowPtr large =
      campaign({{"name", "A büyük"}, {"kind", "sepet_yuzde"}, {"value", 7.5}, {"min_total", 0}});
  // Half of 3333 would beat both others, so it would win if the minimum of 100000 were ignored.
  const db::RowPtr out_of_reach =
      campaign({{"name", "C uzak"}, {"kind", "sepet_yuzde"}, {"value", 50}, {"min_total", 100000}});
  // Subtotal 3333: 5 % is 166.65 -> 167, 7.5 % is 249.975 -> 250.
  EXPECT_EQ(apply_campaigns({small, out_of_reach, large}, {line(p, 1000, 3333)}),
            (CampaignDiscounts{{0}, 250, {"A büyük"}}));
  EXPECT_EQ(apply_campaigns({small}, {line(p, 1000, 3333)}),
            (CampaignDiscounts{{0}, 167, {"B küçük"}}));
}

TEST(Campaigns, NamesAreDistinctAndInCharacterCodeOrder) {
  const db::RowPtr a = product("a");
  const db::RowPtr b = product("b");
  const db::RowPtr z = campaign({{"name", "Zeytin"},
                                 {"kind", "yuzde"},
                                 {"value", 5},
                                 {"scope", "urun"},
                                 {"targets", {"a", "b"}}});
  const db::RowPtr s = campaign({{"name", "Çay"}, {"kind", "sepet_yuzde"}, {"value", 1}});
  // The basket campaign comes first in the argument but last in the names, so the names are sorted
  // rather than kept in call order. "Zeytin" discounts both lines and is still listed once.
  const CampaignDiscounts got = apply_campaigns({s, z}, {line(a, 1000, 1000), line(b, 1000, 2000)});
  EXPECT_EQ(got.line_extra, (std::vector<std::int64_t>{50, 100}));
  EXPECT_EQ(got.basket_extra, 29);  // 1 % of 2850, half away from zero
  // "Ç" is U+00C7, after every ASCII letter.
  EXPECT_EQ(got.names, (std::vector<std::string>{"Zeytin", "Çay"}));
}

}  // namespace
}  // namespace market::services
