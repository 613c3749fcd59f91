/*
 * Runs the pricing services against real database sessions: price resolution, the choice of price
 * lists, campaign dates and preview, fixed list prices, bulk changes and price history. The
 * fixture fixes the wall clock, opens one session and builds an owner context on it; its helpers
 * commit each row they add, so a second session can see them. Tests needing fewer rights build
 * another context on the same session. Where a test must prove that something was stored or
 * refused, it reads back through a fresh session instead of the one that did the work.
 */
#include "market/services/pricing/prices.hpp"
#include "market/api/pricing/bulk_price_request.hpp"

#include <chrono>

#include <gtest/gtest.h>

#include "market/core/errors.hpp"
#include "market/core/time/wall_clock.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/pricing/bulk_price.hpp"
#include "market/services/pricing/campaigns.hpp"
#include "market/services/pricing/price_history.hpp"
#include "market/services/pricing/price_list_items.hpp"
#include "tests/support/databases.hpp"
#include "tests/support/refusals.hpp"
#include "tests/support/rows.hpp"

namespace market::services {
namespace {

using nlohmann::json;
using test::expect_refused;
namespace models = db::models;

// A bulk change as the endpoint reads it from a body.
json bulk(Ctx& ctx, const json& body) {
  // The body goes through the request reader first, so a refusal seen by a test may come from
  // reading the body or from the update itself.
  return bulk_update(ctx, api::pricing::read_bulk_price_request(body));
}

// 09:00 in Istanbul on 10 May 2026.
std::int64_t may_10_ms() {
  using namespace std::chrono;
  // Istanbul is three hours ahead of UTC, so 09:00 there is 06:00 UTC.
  return duration_cast<milliseconds>(sys_days{2026y / 5 / 10}.time_since_epoch() + hours(6))
      .count();
}

// A shop of organisation "org", branch "A"; the context's permissions are chosen per test.
class PricingTest : public test::DatabaseTest {
 protected:
  // The base fixture comes first because local() belongs to it, and the session must exist before
  // the context built on it. The clock is fixed before any row is written, so campaign dates can
  // be compared with a known day.
  void SetUp() override {
    DatabaseTest::SetUp();
    core::set_wall_clock([] { return may_10_ms(); });
    session = std::make_unique<db::Session>(local());
    ctx = std::make_unique<Ctx>(Ctx{*session,
                                    "org",
                                    "A",
                                    "u1",
                                    "Ayşe",
                                    "owner",
                                    {"product.manage", "sale.discount", "price.view_cost"}});
  }
  // Reverse order of SetUp: the context is built on the session, and the session must be closed
  // before the base fixture tears down.
  void TearDown() override {
    ctx.reset();
    session.reset();
    DatabaseTest::TearDown();
  }

  // Commits at once, so the row survives a later rollback and is visible to other sessions.
  // Passing org_id in the fields places the row in another organisation.
  db::RowPtr add(const db::Table& table, const json& fields) {
    db::RowPtr row = ctx->create(table, test::fields_of(fields));
    session->commit();
    return row;
  }

  // `prices` may carry any product column, not just prices. Empty braces work too, since
  // operator[] turns a null JSON value into an object. The name is set last and wins over one in
  // `prices`.
  db::RowPtr product(const std::string& name, const json& prices) {
    json fields = prices;
    fields["name"] = name;
    return add(models::products(), fields);
  }

  // The name is always "Liste", so tests must tell lists apart by id.
  db::RowPtr price_list(const json& fields) {
    json all = fields;
    all["name"] = "Liste";
    return add(models::price_lists(), all);
  }

  // A context of the same organisation with only `perms`.
  Ctx with_perms(std::set<std::string> perms) {
    // Shares the fixture's session, so it sees the same rows, including uncommitted ones, and must
    // not be used after TearDown.
    return Ctx{*session, "org", "A", "u2", "Can", "cashier", std::move(perms)};
  }

  std::unique_ptr<db::Session> session;
  std::unique_ptr<Ctx> ctx;
};

// Level 1 is passed throughout, yet the vadeli list yields 13200 from the 12000 in sale_price2:
// with a usable list, its base picks the price and the level does not. Rounding happens on the
// exact result: 5000 plus 0.01 % is 5000.5, which becomes 5001.
TEST_P(PricingTest, APriceListDerivesFromItsBaseOrGivesItsFixedPrice) {
  const db::RowPtr p =
      product("Un", {{"sale_price", 10000}, {"sale_price2", 0}, {"buy_price", 5000}});
  const db::RowPtr term = product("Şeker", {{"sale_price", 10000}, {"sale_price2", 12000}});
  const db::RowPtr fixed = price_list({{"kind", "sabit"}, {"percent", 10}});
  add(models::price_list_items(),
      {{"price_list_id", fixed->id()}, {"product_id", term->id()}, {"price", 7777}});
  // An item that exists with price 0 means "no fixed price", which is different from having no
  // item at all but must resolve the same way.
  add(models::price_list_items(),
      {{"price_list_id", fixed->id()}, {"product_id", p->id()}, {"price", 0}});
  const struct {
    std::string what;
    json list;
    const db::RowPtr& product;
    std::int64_t price;
  } cases[] = {
      {"vadeli -5 % falls back to sale_price when sale_price2 is 0",
       {{"base", "vadeli"}, {"percent", -5}},
       p,
       9500},
      {"vadeli +10 % of sale_price2", {{"base", "vadeli"}, {"percent", 10}}, term, 13200},
      {"pesin is the default base", {{"percent", 2.5}}, term, 10250},
      {"alis +20 %", {{"base", "alis"}, {"percent", 20}}, p, 6000},
      {"half a kuruş rounds away from zero", {{"base", "alis"}, {"percent", 0.01}}, p, 5001},
      {"a percentage is exact through its shortest text", {{"percent", 10.1}}, term, 11010},
  };
  // Each case gets a list of its own, so no percentage or base carries over.
  for (const auto& c : cases) {
    const db::RowPtr list = price_list(c.list);
    EXPECT_EQ(resolve_price(*ctx, *c.product, 1, list->id()), c.price) << c.what;
  }
  // A fixed price wins; a fixed price of 0 falls back to the percentage.
  EXPECT_EQ(resolve_price(*ctx, *term, 1, fixed->id()), 7777);
  // The 10 % of the list applies to sale_price: 10000 becomes 11000.
  EXPECT_EQ(resolve_price(*ctx, *p, 1, fixed->id()), 11000);
}

// All the unusable lists that exist carry +50 %, so a list applied by mistake would show up as
// 1500 instead of 1000.
TEST_P(PricingTest, WithoutAUsableListTheProductsOwnLevelsApply) {
  const db::RowPtr cheap = product("Tuz", {{"sale_price", 1000}, {"sale_price2", 0}});
  const db::RowPtr term = product("Çay", {{"sale_price", 1000}, {"sale_price2", 1200}});
  const std::string inactive = price_list({{"percent", 50}, {"active", false}})->id();
  const std::string deleted = price_list({{"percent", 50}, {"deleted", true}})->id();
  const std::string foreign = price_list({{"percent", 50}, {"org_id", "other"}})->id();
  // Covers no list, an empty id, an id without a row, and lists that are inactive, deleted or of
  // another organisation. None of them is an error; the product's own prices are used.
  for (const std::optional<std::string>& list :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("missing"), std::optional<std::string>(inactive),
        std::optional<std::string>(deleted), std::optional<std::string>(foreign)}) {
    const std::string what = list.value_or("(none)");
    EXPECT_EQ(resolve_price(*ctx, *cheap, 1, list), 1000) << what;
    // Level 2 reads sale_price2, but a 0 there falls back to sale_price, as it does for a vadeli
    // list.
    EXPECT_EQ(resolve_price(*ctx, *cheap, 2, list), 1000) << what;
    EXPECT_EQ(resolve_price(*ctx, *term, 1, list), 1000) << what;
    EXPECT_EQ(resolve_price(*ctx, *term, 2, list), 1200) << what;
  }
}

TEST_P(PricingTest, ListPricesCoverEveryActiveProduct) {
  const db::RowPtr a = product("A", {{"sale_price", 1000}});
  const db::RowPtr b = product("B", {{"sale_price", 2000}, {"sale_price2", 2500}});
  // Only has to exist: being inactive, it must be absent from both maps below.
  product("Pasif", {{"sale_price", 3000}, {"active", false}});
  const db::RowPtr list = price_list({{"kind", "sabit"}, {"percent", -10}});
  add(models::price_list_items(),
      {{"price_list_id", list->id()}, {"product_id", b->id()}, {"price", 1999}});
  using Prices = std::map<std::string, std::int64_t>;
  // A has no item and gets 1000 less 10 % = 900. B takes its fixed 1999, not the 1800 the
  // percentage would give.
  EXPECT_EQ(list_prices(*ctx, list->id()), (Prices{{a->id(), 900}, {b->id(), 1999}}));
  // An unknown list gives sale_price for everyone, even for B, which has a sale_price2 of 2500.
  EXPECT_EQ(list_prices(*ctx, "unknown"), (Prices{{a->id(), 1000}, {b->id(), 2000}}));
}

// Level and list are judged separately against the party's own, and leaving one out keeps the
// party's value: asking for level 1 still returns "dealer". Without a party the defaults are level
// 1 and no list. Only a real departure from these needs the right; naming the same values again
// does not.
TEST_P(PricingTest, NamingAnotherPriceListThanThePartysOwnNeedsTheDiscountRight) {
  // No price list called "dealer" or "staff" is created in this test, so the choice must work on
  // the ids alone, without needing the list to exist.
  const db::RowPtr party =
      add(models::parties(), {{"name", "Bayi"}, {"price_list", 2}, {"price_list_id", "dealer"}});
  const Ctx cashier = with_perms({"sale.make"});
  const Ctx manager = with_perms({"sale.make", "sale.discount"});
  using Level = std::optional<std::int64_t>;
  using List = std::optional<std::string>;
  const struct {
    std::string what;
    const db::Row* party;
    Level level;
    List list;
    std::int64_t chosen_level;
    List chosen_list;
    bool needs_right;
  } cases[] = {
      {"the party's own lists", party.get(), {}, {}, 2, "dealer", false},
      {"the party's lists named again", party.get(), 2, "dealer", 2, "dealer", false},
      {"an empty list name is none", party.get(), {}, "", 2, "dealer", false},
      {"another named list", party.get(), {}, "staff", 2, "staff", true},
      {"another level", party.get(), 1, {}, 1, "dealer", true},
      {"the retail customer at level 1", nullptr, 1, {}, 1, {}, false},
      {"the retail customer with a named list", nullptr, {}, "staff", 1, "staff", true},
      {"the retail customer at level 2", nullptr, 2, {}, 2, {}, true},
  };
  for (const auto& c : cases) {
    // The manager holds the discount right, so the resulting choice can be checked for every case,
    // including those the cashier is refused.
    const SalePriceLists chosen = choose_price_lists(manager, c.level, c.list, c.party);
    EXPECT_EQ(chosen.price_list, c.chosen_level) << c.what;
    EXPECT_EQ(chosen.price_list_id, c.chosen_list) << c.what;
    if (c.needs_right) {
      expect_refused([&] { choose_price_lists(cashier, c.level, c.list, c.party); },
                     "Bu işlem için yetkiniz yok: İndirim uygulama", "yetki");
    } else {
      EXPECT_NO_THROW(choose_price_lists(cashier, c.level, c.list, c.party)) << c.what;
    }
  }
}

// The clock stands at 10 May 2026. Both ends of the range are inclusive, so a campaign ending or
// starting that day is in force, and a missing date leaves that side open.
TEST_P(PricingTest, CampaignsAreInForceFromTheirFirstToTheirLastDay) {
  const struct {
    std::string name;
    json fields;
  } campaigns[] = {
      {"open", json::object()},
      {"ends today", {{"end_date", "2026-05-10"}}},
      {"started today", {{"start_date", "2026-05-10"}}},
      {"within", {{"start_date", "2026-05-01"}, {"end_date", "2026-05-31"}}},
      {"starts tomorrow", {{"start_date", "2026-05-11"}}},
      {"ended yesterday", {{"end_date", "2026-05-09"}}},
      {"switched off", {{"active", false}}},
      {"deleted", {{"deleted", true}}},
      {"foreign", {{"org_id", "other"}}},
  };
  for (const auto& c : campaigns) {
    json fields = c.fields;
    fields["name"] = c.name;
    add(models::campaigns(), fields);
  }
  std::vector<std::string> names;
  for (const db::RowPtr& campaign : active_campaigns(*ctx)) names.push_back(campaign->text("name"));
  // The campaigns in force are expected in the order they were added.
  EXPECT_EQ(names, (std::vector<std::string>{"open", "ends today", "started today", "within"}));
}

// Unknown and foreign products drop out, but a deleted one is still priced. Quantities may be
// numbers or text, with a comma as decimal sign. A missing or zero price falls back to the
// product's own sale_price, and 600.9 counts as 600.
TEST_P(PricingTest, ThePreviewUsesTheScreensPricesAndSkipsUnknownProducts) {
  const db::RowPtr oil = product("Yağ", {{"sale_price", 500}, {"kdv_rate", 10}});
  const db::RowPtr old = product("Eski", {{"sale_price", 1000}, {"deleted", true}});
  const db::RowPtr foreign = product("Yabancı", {{"sale_price", 1000}, {"org_id", "other"}});
  add(models::campaigns(),
      {{"name", "3 al 2 öde"}, {"kind", "x_al_y_ode"}, {"buy_qty", 3}, {"pay_qty", 2}});
  add(models::campaigns(), {{"name", "Sepet"}, {"kind", "sepet_yuzde"}, {"value", 10}});
  // Five lines go in and three entries come back, so line_extra follows the lines that were kept,
  // not the positions in the request. total_extra is 1000 + 600 from the lines plus 505 from the
  // basket = 2105.
  const json reply = campaign_preview(
      *ctx, {{"lines",
              {{{"product_id", oil->id()}, {"qty", "7"}},
               {{"product_id", "missing"}, {"qty", 1}},
               {{"product_id", foreign->id()}, {"qty", 1}},
               {{"product_id", old->id()}, {"qty", "1,5"}, {"price", 0}, {"discount_pct", 10}},
               {{"product_id", oil->id()}, {"qty", 3}, {"price", 600.9}}}}});
  // Oil: 7 at 500 = 3500, two free units 1000. Old: 1.5 at 1000 less 10 % = 1350, one whole
  // unit earns nothing. Oil at 600: 1800, one free unit 600. Subtotal 5050, basket 505.
  EXPECT_EQ(reply, (json{{"line_extra", {1000, 0, 600}},
                         {"basket_extra", 505},
                         {"names", {"3 al 2 öde", "Sepet"}},
                         {"total_extra", 2105}}));
}

// The return value counts real changes only. In the first call B's 0 counts for nothing; in the
// second, A's unchanged 900 does not count, while C going to 0 and B gaining 1800 do.
TEST_P(PricingTest, SavingFixedPricesCreatesAndChangesItemsButNeverDeletesThem) {
  const db::RowPtr a = product("A", {{"sale_price", 1000}});
  const db::RowPtr b = product("B", {{"sale_price", 2000}});
  const db::RowPtr c = product("C", {{"sale_price", 3000}});
  const db::RowPtr list = price_list({{"kind", "sabit"}, {"percent", 5}});
  EXPECT_EQ(save_price_list_items(*ctx, list->id(),
                                  {{"items",
                                    {{{"product_id", a->id()}, {"price", 900}},
                                     {{"product_id", b->id()}, {"price", 0}},
                                     {{"product_id", c->id()}, {"price", 2500.7}}}}}),
            2);
  EXPECT_EQ(save_price_list_items(*ctx, list->id(),
                                  {{"items",
                                    {{{"product_id", a->id()}, {"price", 900}},
                                     {{"product_id", c->id()}},
                                     {{"product_id", b->id()}, {"price", "1800"}}}}}),
            2);
  // C's item is still stored, now with price 0, so there are three rows rather than two.
  EXPECT_EQ(session->query(models::price_list_items()).count(), 3);
  const json items = price_list_items(*ctx, list->id());
  EXPECT_EQ(items["list"]["kind"], "sabit");
  // An assertion that stops the test here, because the loop below indexes three rows.
  ASSERT_EQ(items["rows"].size(), 3u);
  const struct {
    std::string name;
    std::int64_t price, effective;
  } expected[] = {{"A", 900, 900}, {"B", 1800, 1800}, {"C", 0, 3150}};
  // `price` is the stored fixed price and `effective` the one that will be charged. C has 0
  // stored, so its 3000 plus 5 % gives 3150.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(items["rows"][i]["name"], expected[i].name);
    EXPECT_EQ(items["rows"][i]["price"], expected[i].price) << expected[i].name;
    EXPECT_EQ(items["rows"][i]["effective"], expected[i].effective) << expected[i].name;
  }
}

TEST_P(PricingTest, FixedPricesOfAMissingListAreNotFoundAndNeedTheProductRight) {
  const std::string deleted = price_list({{"deleted", true}})->id();
  const std::string foreign = price_list({{"org_id", "other"}})->id();
  // A deleted list and one of another organisation give the same answer as an id that does not
  // exist, for reading and for saving, even when the body holds no items.
  for (const std::string& id : {std::string("missing"), deleted, foreign}) {
    expect_refused([&] { price_list_items(*ctx, id); }, "Fiyat listesi bulunamadı", "bulunamadi");
    expect_refused([&] { save_price_list_items(*ctx, id, json::object()); },
                   "Fiyat listesi bulunamadı", "bulunamadi");
  }
  Ctx cashier = with_perms({"sale.make"});
  // The list exists this time, so the refusal can only come from the missing right.
  expect_refused([&] { save_price_list_items(cashier, price_list({})->id(), json::object()); },
                 "Bu işlem için yetkiniz yok: Ürün kartı düzenleme", "yetki");
}

// `value` is in lira for amounts while prices are in kuruş, so -5 takes off 500 and 300 stops at
// 0. A body without a mode is a percentage. Rounding to a step comes last: 1999 plus 10 % is
// 2198.9, which goes to 2200, and 1002 + 10 = 1012 goes to the nearest 25, 1000.
TEST_P(PricingTest, ABulkChangeComputesExactlyRoundsAndNeverGoesBelowZero) {
  const struct {
    std::string what;
    json body;
    std::int64_t old, result;
  } cases[] = {
      {"amount -5 lira on 3 lira", {{"mode", "tutar"}, {"value", -5}}, 300, 0},
      {"10 % on 1999 to whole lira", {{"value", 10}, {"round_to", 100}}, 1999, 2200},
      {"10.1 % exactly", {{"mode", "yuzde"}, {"value", 10.1}}, 1000, 1101},
      {"a fixed 12.345 lira", {{"mode", "sabit"}, {"value", 12.345}}, 100, 1235},
      {"an unknown mode sets the value", {{"mode", "x"}, {"value", 7}}, 100, 700},
      {"to 25 kuruş steps", {{"mode", "tutar"}, {"value", 0.1}, {"round_to", 25}}, 1002, 1000},
  };
  for (const auto& c : cases) {
    const db::RowPtr p = product(c.what, {{"sale_price", c.old}});
    json body = c.body;
    // Limits the change to this case's product; otherwise products from earlier cases would be
    // selected as well.
    body["product_ids"] = {p->id()};
    const json reply = bulk(*ctx, body);
    EXPECT_EQ(reply["count"], 1) << c.what;
    EXPECT_EQ(reply["rows"][0],
              (json{{"id", p->id()}, {"name", c.what}, {"old", c.old}, {"new", c.result}}))
        << c.what;
  }
  // Nothing above sent `apply`, so these were previews and must leave no history.
  EXPECT_EQ(session->query(models::price_history()).count(), 0);
}

// C, D, E and F each miss by one condition: brand, kind, category and being active. Only A, B and
// G pass, which shows that the filters are combined and that inactive products are left out.
TEST_P(PricingTest, ABulkChangeSelectsByEveryGivenFilterAndAppliesWithHistory) {
  const db::RowPtr a = product(
      "A", {{"label_price", 1000}, {"brand", "X"}, {"kind", "gida"}, {"category_id", "c1"}});
  const db::RowPtr b = product(
      "B", {{"label_price", 2000}, {"brand", "X"}, {"kind", "gida"}, {"category_id", "c1"}});
  product("C", {{"label_price", 3000}, {"brand", "Y"}, {"kind", "gida"}, {"category_id", "c1"}});
  product("D", {{"label_price", 4000}, {"brand", "X"}, {"kind", "tekel"}, {"category_id", "c1"}});
  product("E", {{"label_price", 5000}, {"brand", "X"}, {"kind", "gida"}, {"category_id", "c2"}});
  product("F", {{"label_price", 6000},
                {"brand", "X"},
                {"kind", "gida"},
                {"category_id", "c1"},
                {"active", false}});
  // 10 % of 0 is still 0, so G is selected and counted but its price does not change.
  const db::RowPtr same =
      product("G", {{"label_price", 0}, {"brand", "X"}, {"kind", "gida"}, {"category_id", "c1"}});
  const json filters = {{"field", "label_price"},
                        {"value", 10},
                        {"brand", "X"},
                        {"kind", "gida"},
                        {"category_id", "c1"}};
  json body = filters;
  body["apply"] = true;
  const json reply = bulk(*ctx, body);
  EXPECT_EQ(reply["count"], 3);
  EXPECT_EQ(reply["rows"][0]["new"], 1100);
  EXPECT_EQ(reply["rows"][1]["new"], 2200);
  EXPECT_EQ(reply["rows"][2]["new"], 0);

  // The test does not commit after the bulk call, so a second session can see the new prices only
  // if the call commits them itself.
  db::Session check(local());
  EXPECT_EQ(check.get(models::products(), a->id())->integer("label_price"), 1100);
  EXPECT_EQ(check.get(models::products(), b->id())->integer("label_price"), 2200);
  const auto history = check.query(models::price_history()).order_by("old").all();
  // Three products were selected but only two changed; G must leave no history entry.
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0]->text("product_id"), a->id());
  EXPECT_EQ(history[0]->text("field"), "label_price");
  EXPECT_EQ(history[0]->integer("new"), 1100);
  EXPECT_EQ(history[0]->text("reason"), "Toplu güncelleme");
  EXPECT_EQ(history[0]->text("user_name"), "Ayşe");
  const db::RowPtr audit = check.query(models::audit_log()).first();
  // Stops the test if there is no audit row, since the lines below dereference it.
  ASSERT_TRUE(audit);
  EXPECT_EQ(audit->text("action"), "toplu_fiyat");
  EXPECT_EQ(audit->text("entity"), "products");
  // The detail counts the selected products, G included, and spells out the default mode "yuzde",
  // which the body did not give.
  EXPECT_EQ(audit->text("detail"), "3 ürün · label_price · yuzde 10");

  json chosen = filters;
  // Ids narrow the filters further instead of replacing them, and an id without a product is
  // skipped rather than refused.
  chosen["product_ids"] = {b->id(), same->id(), "missing"};
  EXPECT_EQ(bulk(*ctx, chosen)["count"], 2);
  // An empty id list selects nothing. Were it read as "no restriction", a cleared selection would
  // reprice every product that matches the filters.
  chosen["product_ids"] = json::array();
  EXPECT_EQ(bulk(*ctx, chosen)["count"], 0);
}

// Every body but one asks for `apply`, so a check that ran too late would show up as a changed
// price or an audit row at the end.
TEST_P(PricingTest, ABulkChangeIsRefusedBeforeAnythingIsStored) {
  const db::RowPtr p = product("A", {{"sale_price", 1000}});
  Ctx cashier = with_perms({"sale.make"});
  expect_refused(
      [&] {
        bulk(cashier, {{"value", 10}, {"apply", true}});
      },
      "Bu işlem için yetkiniz yok: Ürün kartı düzenleme", "yetki");
  expect_refused(
      [&] {
        bulk(*ctx, {{"field", "fx_price"}, {"apply", true}});
      },
      "Geçersiz fiyat alanı", "hata");
  // A value that is not a number is the request's fault, not the server's.
  EXPECT_THROW(bulk(*ctx, {{"value", "10"}, {"apply", true}}), core::ValidationError);
  // Ids that are not plain text are refused in the same way, even in a preview.
  EXPECT_THROW(bulk(*ctx, {{"product_ids", {{{"a", 1}}}}}), core::ValidationError);
  expect_refused(
      [&] {
        // 1e300 lira lies far beyond what a 64-bit price can hold, so it must be refused before it
        // is converted.
        bulk(*ctx, {{"mode", "tutar"}, {"value", 1e300}, {"apply", true}});
      },
      "Yeni fiyat çok büyük", "hata");
  // Ends whatever the refused calls left open on this session before another one reads. The
  // product itself stays, because add committed it.
  session->rollback();
  db::Session check(local());
  EXPECT_EQ(check.get(models::products(), p->id())->integer("sale_price"), 1000);
  EXPECT_EQ(check.query(models::audit_log()).count(), 0);
}

TEST_P(PricingTest, PriceHistoryIsNewestFirstAndHidesPurchasePricesFromThoseWhoMayNotSeeThem) {
  const db::RowPtr p = product("A", {});
  const db::RowPtr other = product("B", {});
  // Old and new are equal, so no entry is written: the product ends up with two entries, not
  // three.
  record_price_change(*ctx, *p, "sale_price", 1000, 1000, "aynı");
  // The reason is longer than what is kept; 130 characters come back as 120.
  record_price_change(*ctx, *p, "sale_price", 1000, 1100, std::string(130, 'r'));
  session->commit();
  // Moves the clock on by one second, so the next entries are clearly newer than the ones before.
  core::set_wall_clock([] { return may_10_ms() + 1000; });
  record_price_change(*ctx, *p, "buy_price", 700, 800);
  // Belongs to the other product and must not appear in the first one's history.
  record_price_change(*ctx, *other, "buy_price", 1, 2);
  session->commit();

  const json owner = price_history(*ctx, p->id());
  ASSERT_EQ(owner.size(), 2u);
  EXPECT_EQ(owner[0]["field"], "buy_price");
  EXPECT_EQ(owner[0]["old"], 700);
  EXPECT_EQ(owner[0]["new"], 800);
  EXPECT_EQ(owner[1]["field"], "sale_price");
  EXPECT_EQ(owner[1]["reason"], std::string(120, 'r'));
  EXPECT_EQ(owner[1]["user_name"], "Ayşe");

  // Without price.view_cost the purchase price entry stays in the list, but its old and new values
  // are null. Dropping the row would hide that a change took place. Sale prices remain readable.
  Ctx cashier = with_perms({"sale.make"});
  const json hidden = price_history(cashier, p->id());
  ASSERT_EQ(hidden.size(), 2u);
  EXPECT_TRUE(hidden[0]["old"].is_null());
  EXPECT_TRUE(hidden[0]["new"].is_null());
  EXPECT_EQ(hidden[1]["old"], 1000);
  EXPECT_EQ(hidden[1]["new"], 1100);
}

TEST_P(PricingTest, PriceHistoryShowsThe200NewestChanges) {
  const db::RowPtr p = product("A", {});
  // Each change has its index as the old price. The clock stands still during the loop, so the
  // order cannot rest on time alone and must still follow the order of writing.
  for (int i = 0; i < 201; ++i) record_price_change(*ctx, *p, "sale_price", i, i + 1);
  session->commit();
  const json rows = price_history(*ctx, p->id());
  ASSERT_EQ(rows.size(), 200u);
  EXPECT_EQ(rows.front()["old"], 200);
  // Old prices run from 0 to 200, which makes 201 entries. The limit cuts the oldest one, 0, so
  // the last row shown is 1.
  EXPECT_EQ(rows.back()["old"], 1);
}

// TEST_P bodies run only once the suite is instantiated; this gives PricingTest its databases, so
// each test above runs on both.
MARKET_BOTH_DATABASES(PricingTest);

}  // namespace
}  // namespace market::services
