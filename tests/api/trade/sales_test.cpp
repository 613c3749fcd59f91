/*
 * Posts sales to /api/sales and checks three things: the document in the reply, the rows the sale
 * leaves in the database, and the exact text of each refusal. Requests give quantities in units,
 * as numbers or as text with a decimal comma, while stored and returned quantities are
 * thousandths, so 3 becomes 3000. Money is whole kuruş throughout. Products, parties and received
 * goods are committed first, because the server reads them through sessions of its own. The clock
 * is pinned to 8 November 2026, on which document numbers, default dates and lot expiry depend.
 * The parameterised tests share one fixture; the cloud test builds its own server on PostgreSQL.
 */
#include <gtest/gtest.h>

#include <limits>

#include "market/core/time/wall_clock.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "market/services/setup/tenant.hpp"
#include "tests/api/trade/till_fixture.hpp"
#include "tests/kasa/support/log_capture.hpp"

namespace market::api {
namespace {

using nlohmann::json;
namespace models = db::models;

// Adds nothing to the fixture. It gives these tests a suite name of their own, which the
// instantiation at the end of the parameterised tests refers to.
class Checkout : public test::TillTest {};

// Builds one basket line. The quantity is JSON rather than a number so that tests can pass text
// such as "5,5" or values far out of range. Keys in `extra` are merged last and therefore win over
// the two set here.
json line(const db::Row& product, json qty, const json& extra = json::object()) {
  json out = {{"product_id", product.id()}, {"qty", std::move(qty)}};
  out.update(extra);
  return out;
}

// Three units are sold from two lots. The later-expiring lot is received first, so taking lots in
// order of arrival would give LATE and fail here.
TEST_P(Checkout, ASaleTakesTheLotThatExpiresFirst) {
  const db::RowPtr drug = product("Fungisit", 25000, {{"buy_price", 18000}, {"kdv_rate", 20}});
  receive(*drug, 3000, "LATE", "2027-05-01");
  receive(*drug, 2000, "SOON", "2026-12-01");
  const auto reply = sell({{"lines", {line(*drug, 3)}}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  const json& doc = reply.body;
  EXPECT_EQ(doc["doc_type"], "satis");
  EXPECT_EQ(doc["no"], FIRST_NO);
  // The request carries no date, so the document takes the pinned clock's time, written in
  // Istanbul local time.
  EXPECT_EQ(doc["date"], "2026-11-08T10:00:00");
  EXPECT_EQ(doc["party_name"], "Perakende müşteri");
  EXPECT_EQ(doc["warehouse_id"], warehouse);
  EXPECT_EQ(doc["user_name"], "Ayşe");
  EXPECT_EQ(doc["status"], "tamam");
  EXPECT_EQ(doc["total"], 75000);
  // VAT is contained in the price: 75000 × 20 ÷ 120 = 12500.
  EXPECT_EQ(doc["kdv"], 12500);
  EXPECT_EQ(doc["paid"], 75000);
  EXPECT_EQ(doc["credit"], 0);
  ASSERT_EQ(doc["lines"].size(), 1u);
  // The line lists its lots in the order they were drawn on, and shows the expiry of the first
  // one.
  EXPECT_EQ(doc["lines"][0]["lot"], "SOON,LATE");
  EXPECT_EQ(doc["lines"][0]["skt"], "2026-12-01");
  EXPECT_EQ(doc["lines"][0]["cost"], 18000);
  EXPECT_EQ(doc["lines"][0]["qty"], 3000);
  // No payments were sent, so the sale is settled by a single payment of the full total into the
  // default "kasa" account.
  ASSERT_EQ(doc["payments"].size(), 1u);
  EXPECT_EQ(doc["payments"][0]["amount"], 75000);
  EXPECT_EQ(doc["payments"][0]["account_id"], account("kasa"));
  EXPECT_FALSE(doc.contains("party_balance"));

  // One movement is written per lot, negative because goods leave. SOON is emptied with its 2000,
  // and the remaining 1000 comes from LATE. The check by index relies on rows_of sorting by seq.
  const json moves = rows_of(models::stock_moves(), doc["id"]);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0]["lot"], "SOON");
  EXPECT_EQ(moves[0]["qty"], -2000);
  EXPECT_EQ(moves[0]["unit_cost"], 18000);
  EXPECT_EQ(moves[0]["kind"], "satis");
  EXPECT_EQ(moves[1]["lot"], "LATE");
  EXPECT_EQ(moves[1]["qty"], -1000);
  // 3000 + 2000 received less 3000 sold.
  EXPECT_EQ(stock(*drug), 2000);
}

// The client's date is more than a month behind the clock. It must reach the document, its
// payments, stock movements and ledger rows, while the number is still built from today, 08112026.
TEST_P(Checkout, AClientDateStaysOnEveryMovementWhileTheNumberTakesToday) {
  const db::RowPtr seed = product("Tohum", 2500, {{"track_lot", false}});
  receive(*seed, 10000);
  const db::RowPtr ali = party("Ali");
  const auto reply = sell({{"lines", {line(*seed, 2)}},
                           {"party_id", ali->id()},
                           {"date", "2026-10-01T09:30:00"},
                           {"invoice_kind", "fatura"},
                           {"note", "Kooperatif"},
                           {"payments", {{{"method", "nakit"}, {"amount", 6000}}}}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  const json& doc = reply.body;
  EXPECT_EQ(doc["no"], FIRST_NO);
  EXPECT_EQ(doc["date"], "2026-10-01T09:30:00");
  EXPECT_EQ(doc["invoice_kind"], "fatura");
  EXPECT_EQ(doc["note"], "Kooperatif");
  EXPECT_EQ(doc["party_name"], "Ali");
  for (const json& payment : doc["payments"]) EXPECT_EQ(payment["date"], "2026-10-01T09:30:00");
  for (const auto* table : {&models::stock_moves(), &models::ledger()}) {
    for (const json& row : rows_of(*table, doc["id"])) {
      EXPECT_EQ(row["date"], "2026-10-01T09:30:00") << table->name();
    }
  }
  db::Session session = db::SessionLocal();
  // The audit row is found by the document's id, and exactly one is expected for the whole sale.
  const auto audit =
      session.query(models::audit_log()).where("entity_id", doc["id"].get<std::string>()).all();
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0]->text("action"), "satis");
  EXPECT_EQ(audit[0]->text("entity"), "documents");
  // The detail holds number, total and party. 2 units × 2500 kuruş = 5000, printed as 50,00; the
  // 6000 handed over does not appear in it.
  EXPECT_EQ(audit[0]->text("detail"), std::string(FIRST_NO) + " 50,00 ₺ Ali");
  EXPECT_EQ(audit[0]->text("user_name"), "Ayşe");
}

// The only lot expired on 1 November, a week before the pinned date. The sale is refused both when
// the server picks the lot and when the basket names it, each with a message of its own.
TEST_P(Checkout, ExpiredLotsAreNotSoldAndARefusedSaleLeavesNoTrace) {
  const db::RowPtr drug = product("Fungisit", 25000);
  receive(*drug, 4000, "OLD", "2026-11-01");
  expect_refusal(sell({{"lines", {line(*drug, 1)}}}), 400,
                 "Fungisit: elde yalnızca son kullanma tarihi geçmiş parti var. Satılamaz.",
                 "hata");
  expect_refusal(sell({{"lines", {line(*drug, 1, {{"lot", "OLD"}})}}}), 400,
                 "Fungisit: OLD partisinin son kullanma tarihi geçmiş (2026-11-01). Satılamaz.",
                 "hata");
  // A refusal must not leave a half-written sale: no document, line or cash movement, and the
  // stock as received.
  EXPECT_EQ(count(models::documents()), 0);
  EXPECT_EQ(count(models::doc_lines()), 0);
  EXPECT_EQ(count(models::cash_moves()), 0);
  EXPECT_EQ(stock(*drug), 4000);

  receive(*drug, 1000, "NEW", "2027-01-01");
  const auto reply = sell({{"lines", {line(*drug, 1)}}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  // The first number is still free, so the two refused attempts used none up. The expired lot is
  // also still in stock here, and the sale passes over it to take NEW.
  EXPECT_EQ(reply.body["no"], FIRST_NO);
  EXPECT_EQ(reply.body["lines"][0]["lot"], "NEW");
}

// Lines are not added up before the stock check. Each is held against the stock on hand when the
// sale began, so two lines of one product can together take it below zero.
TEST_P(Checkout, EveryLineIsComparedWithTheStockBeforeTheSale) {
  const db::RowPtr bread = product("Ekmek", 1000, {{"track_lot", false}});
  receive(*bread, 5000);
  // The decimal comma is read: 5,5 units are 5500 thousandths, more than the 5000 in stock.
  expect_refusal(sell({{"lines", {line(*bread, "5,5")}}}), 400,
                 "Ekmek: stok yetersiz (mevcut 5 adet)", "stok");
  // Each line asks for 3 units and passes alone against 5. Together they take 6, leaving 5000 -
  // 6000 = -1000. The second quantity is text, which reads the same as the number.
  const auto reply = sell({{"lines", {line(*bread, 3), line(*bread, "3")}}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body["lines"].size(), 2u);
  EXPECT_EQ(stock(*bread), -1000);
  // With eksi_stok on, a sale goes through although the stock is already negative: -1000 - 2000 =
  // -3000.
  set_branch_settings({{"eksi_stok", true}});
  EXPECT_EQ(sell({{"lines", {line(*bread, 2)}}}).status, 200);
  EXPECT_EQ(stock(*bread), -3000);
}

// VAT is rounded line by line and then summed. At 10 percent, 40000 × 10 ÷ 110 = 3636.36, giving
// 3636 per line and 7272 together. Worked out once on 80000 it would be 7272.7 and round to 7273,
// so the two amounts are chosen to tell the methods apart.
TEST_P(Checkout, VatIsComputedBackFromEachLine) {
  const db::RowPtr rice = product("Pirinç", 40000, {{"track_lot", false}});
  const db::RowPtr oil = product("Yağ", 40000, {{"track_lot", false}});
  set_branch_settings({{"eksi_stok", true}});
  const auto reply = sell({{"lines", {line(*rice, 1), line(*oil, 1)}}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body["lines"][0]["kdv"], 3636);
  EXPECT_EQ(reply.body["lines"][1]["kdv"], 3636);
  EXPECT_EQ(reply.body["kdv"], 7272);
  EXPECT_EQ(reply.body["gross"], 80000);
  EXPECT_EQ(reply.body["total"], 80000);
}

// The line holds 12000 × 20 ÷ 120 = 2000 of VAT. A document discount lowers that VAT in proportion
// to its share of the total, and a share ending in exactly one half goes to the even neighbour.
// The cases of 15 and 21 hit a half from either side, so always rounding up or always down fails
// one of them.
TEST_P(Checkout, ADocumentDiscountTakesItsVatShareRoundedHalfToEven) {
  const db::RowPtr wine = product("Şarap", 12000, {{"kdv_rate", 20}, {"track_lot", false}});
  set_branch_settings({{"eksi_stok", true}});
  const struct {
    json doc_discount;
    std::int64_t total, kdv, discount;
  } cases[] = {
      {15, 11985, 1998, 15},      // 2000 × 15 ÷ 12000 = 2.5 → 2
      {21, 11979, 1996, 21},      // 3.5 → 4
      {"600", 11400, 1900, 600},  // 100 exactly
      {20000, 0, 0, 12000},       // cut to the total
  };
  for (const auto& c : cases) {
    const auto reply = sell({{"lines", {line(*wine, 1)}}, {"doc_discount", c.doc_discount}});
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.body["total"], c.total) << c.doc_discount;
    EXPECT_EQ(reply.body["kdv"], c.kdv) << c.doc_discount;
    EXPECT_EQ(reply.body["discount"], c.discount) << c.doc_discount;
    EXPECT_EQ(reply.body["lines"][0]["total"], 12000) << "lines keep their own amounts";
  }
  // The same discount of 15 that the owner may give is refused to the cashier.
  expect_refusal(sell({{"lines", {line(*wine, 1)}}, {"doc_discount", 15}}, cashier), 400,
                 "İndirim yetkiniz yok", "hata");
  // Sending the fields is not itself a discount: a zero amount and a false flag need no discount
  // right.
  EXPECT_EQ(
      sell({{"lines", {line(*wine, 1)}}, {"doc_discount", 0}, {"no_campaign", false}}, cashier)
          .status,
      200);
}

// Bad input must end in a 400 that names the value at fault, not in a wrapped total or a server
// error. The table covers text that is no number, values beyond 64 bits, a product of quantity and
// price that overflows, and sums that overflow although each part fits.
TEST_P(Checkout, NumbersThatDoNotReadOrDoNotFitAreRefusedWithTheirReason) {
  const db::RowPtr seed = product("Tohum", 1000, {{"track_lot", false}});
  set_branch_settings({{"eksi_stok", true}});
  const std::string qty = "Tohum: miktar geçerli bir sayı değil";
  const std::string price = "Tohum: fiyat geçerli bir sayı değil";
  // 6e15 units at 10 lira each is 6e18 kuruş: one line fits in 64 bits, two do not.
  const json half_the_range = line(*seed, 6e15);
  const struct {
    json body;
    std::string detail;
  } cases[] = {
      {{{"lines", {line(*seed, "bir")}}}, qty},
      {{{"lines", {line(*seed, 1e300)}}}, qty},
      {{{"lines", {line(*seed, "1e400")}}}, qty},
      {{{"lines", {line(*seed, 1, {{"price", "x"}})}}}, price},
      {{{"lines", {line(*seed, 1, {{"price", 1e300}})}}}, price},
      {{{"lines", {line(*seed, 1e12, {{"price", 1e12}})}}}, "Tohum: satır tutarı çok büyük"},
      {{{"lines", {half_the_range, half_the_range}}}, "Sepet tutarı çok büyük"},
      {{{"lines", {half_the_range, half_the_range}}, {"no_campaign", true}},
       "Sepet tutarı çok büyük"},
      {{{"lines", {line(*seed, 1)}}, {"doc_discount", "x"}},
       "Belge indirimi geçerli bir sayı değil"},
      {{{"lines", {line(*seed, 1)}}, {"payments", {{{"method", "nakit"}, {"amount", "x"}}}}},
       "Ödeme tutarı geçerli bir sayı değil"},
      {{{"lines", {line(*seed, 1)}}, {"doc_discount", std::numeric_limits<std::int64_t>::min()}},
       "Sepet tutarı çok büyük"},
      {{{"lines", {line(*seed, 1)}},
        {"payments",
         {{{"method", "nakit"}, {"amount", 6'000'000'000'000'000'000LL}},
          {{"method", "nakit"}, {"amount", 6'000'000'000'000'000'000LL}}}}},
       "Sepet tutarı çok büyük"},
      {{{"lines", {line(*seed, 1)}},
        {"payments",
         {{{"method", "veresiye"}, {"amount", 6'000'000'000'000'000'000LL}},
          {{"method", "veresiye"}, {"amount", 6'000'000'000'000'000'000LL}}}}},
       "Sepet tutarı çok büyük"},
  };
  // Opened before the loop, so the check that follows covers the refusals of the whole table.
  const test::LogCapture log("market");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.dump());
    expect_refusal(sell(c.body), 400, c.detail, "hata");
  }
  EXPECT_EQ(log.text(), "");
  // All cases ran against one database, so a single count at the end shows that none of them
  // stored a document.
  EXPECT_EQ(count(models::documents()), 0);
}

// Each case breaks one rule and expects its status, text and code. The label price of 1500 lies
// above the sale price of 1000 to leave room for both limits: below 1000 needs the discount right,
// while above 1500 is closed even to the owner. Afterwards come the prices that are accepted.
TEST_P(Checkout, TheLinePricingRulesInTheirOrder) {
  const db::RowPtr seed = product("Tohum", 1000, {{"label_price", 1500}, {"track_lot", false}});
  const db::RowPtr blocked = party("Borçlu", {{"blocked", true}});
  const db::RowPtr dealers = add(models::price_lists(), {{"name", "Bayi"}, {"percent", -20}});
  set_branch_settings({{"eksi_stok", true}});
  const struct {
    // Each entry names who sells in `token_of` rather than holding a token; the loop looks the
    // token up. `rule` only labels a failure.
    const char* rule;
    json body;
    std::string token_of;
    int status;
    std::string detail;
    std::string code;
  } cases[] = {
      {"an empty basket", {{"lines", json::array()}}, "owner", 400, "Sepet boş", "hata"},
      {"a blocked party",
       {{"lines", {line(*seed, 1)}}, {"party_id", blocked->id()}},
       "owner",
       400,
       "Borçlu cari kartı satışa kapalı (bloke).",
       "hata"},
      {"an unknown warehouse",
       {{"lines", {line(*seed, 1)}}, {"warehouse_id", "x"}},
       "owner",
       404,
       "Depo bulunamadı",
       "bulunamadi"},
      {"an unknown product",
       {{"lines", {{{"product_id", "x"}, {"qty", 1}}}}},
       "owner",
       404,
       "Ürün bulunamadı",
       "bulunamadi"},
      {"a quantity of zero",
       {{"lines", {line(*seed, "0,0004")}}},
       "owner",
       400,
       "Tohum: miktar sıfırdan büyük olmalı",
       "hata"},
      {"a negative price",
       {{"lines", {line(*seed, 1, {{"price", -1}})}}},
       "owner",
       400,
       "Tohum: satış fiyatı eksi olamaz",
       "hata"},
      {"below the list price without the discount right",
       {{"lines", {line(*seed, 1, {{"price", 0}})}}},
       "cashier",
       400,
       "Tohum: liste fiyatının altında satış için indirim yetkisi gerekir",
       "hata"},
      {"above the label price even for the owner",
       {{"lines", {line(*seed, 1, {{"price", 1501}})}}},
       "owner",
       400,
       "Tohum: satış fiyatı etiket fiyatını (15,00 ₺) aşamaz.",
       "hata"},
      {"a line discount without the discount right",
       {{"lines", {line(*seed, 1, {{"discount_pct", 5}})}}},
       "cashier",
       400,
       "İndirim yetkiniz yok",
       "hata"},
      {"a price list other than the customer's without the discount right",
       {{"lines", {line(*seed, 1)}}, {"price_list", 2}},
       "cashier",
       403,
       "Bu işlem için yetkiniz yok: İndirim uygulama",
       "yetki"},
      {"a named price list other than the customer's without the discount right",
       {{"lines", {line(*seed, 1)}}, {"price_list_id", dealers->id()}},
       "cashier",
       403,
       "Bu işlem için yetkiniz yok: İndirim uygulama",
       "yetki"},
      {"no sale right",
       {{"lines", {line(*seed, 1)}}},
       "nobody",
       403,
       "Bu işlem için yetkiniz yok: Satış yapma",
       "yetki"},
  };
  // A user whose role does not carry the sale right, needed by the last case.
  const std::string nobody = sign_in("Misafir", "misafir");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    const std::string& token = c.token_of == "owner"     ? owner
                               : c.token_of == "cashier" ? cashier
                                                         : nobody;
    expect_refusal(sell(c.body, token), c.status, c.detail, c.code);
  }
  EXPECT_EQ(count(models::documents()), 0);

  // Without a price in the line the product's sale price applies, and the cashier may sell at it.
  const auto listed = sell({{"lines", {line(*seed, 2)}}}, cashier);
  ASSERT_EQ(listed.status, 200) << listed.body;
  EXPECT_EQ(listed.body["lines"][0]["price"], 1000);
  EXPECT_EQ(listed.body["lines"][0]["cost"], nullptr) << "masked for the cashier";
  // A fraction of a kuruş is cut off, not rounded: 1200.9 becomes 1200. Then 2 × 1200 = 2400, less
  // 10 percent (240), leaves 2160. The price is above the list price and under the label price.
  const auto given = sell({{"lines", {line(*seed, 2, {{"price", 1200.9}, {"discount_pct", 10}})}}});
  ASSERT_EQ(given.status, 200) << given.body;
  EXPECT_EQ(given.body["lines"][0]["price"], 1200);
  EXPECT_EQ(given.body["lines"][0]["discount"], 240);
  EXPECT_EQ(given.body["lines"][0]["total"], 2160);
  // The owner sees the cost, which is 0 because the product has no purchase price. The cashier got
  // null above.
  EXPECT_EQ(given.body["lines"][0]["cost"], 0);
  // This is the second accepted sale, so the refused cases before it took no numbers.
  EXPECT_EQ(given.body["no"], "STF0811202600002");

  // The list's percent of -20 is applied to the sale price: 1000 - 200 = 800. The owner may choose
  // the list without naming a customer.
  const auto listed_for_owner =
      sell({{"lines", {line(*seed, 1)}}, {"price_list_id", dealers->id()}});
  ASSERT_EQ(listed_for_owner.status, 200) << listed_for_owner.body;
  EXPECT_EQ(listed_for_owner.body["lines"][0]["price"], 800);
  const db::RowPtr dealer = party("Bayi Ahmet", {{"price_list_id", dealers->id()}});
  // The cashier was refused this same list above. Here it is the customer's own, so no discount
  // right is needed, though the price is below 1000.
  const auto own_list = sell(
      {{"lines", {line(*seed, 1)}}, {"party_id", dealer->id()}, {"price_list_id", dealers->id()}},
      cashier);
  ASSERT_EQ(own_list.status, 200) << own_list.body;
  EXPECT_EQ(own_list.body["price_list_id"], dealers->id());
  EXPECT_EQ(own_list.body["lines"][0]["price"], 800);
}

// Without an instantiation GoogleTest would have no parameterised case of this suite to run.
MARKET_BOTH_DATABASES(Checkout);

// The web panel on the cloud sells under the organisation's lock with W-prefixed numbers.
TEST(CloudCheckout, AWebPanelSaleIsNumberedWithALeadingW) {
  // A missing server address fails the test rather than skipping it, so a run without PostgreSQL
  // cannot pass unnoticed.
  if (test::postgres_server_url().empty()) GTEST_FAIL() << "MARKET_TEST_DATABASE_URL is not set";
  core::set_wall_clock([] { return std::int64_t{1794121200000}; });  // 2026-11-08 10:00 in Istanbul
  // Declared outside the inner block so that it outlives the session, client and server in there,
  // which hold connections to it.
  test::ScratchDatabase database(test::Backend::postgres);
  {
    test::TestServer server(
        {{"MARKET_MODE", "cloud"}, {"JWT_SECRET", "k"}, {"DATABASE_URL", database.url()}});
    test::ApiClient api(server.client());
    db::Session session = db::SessionLocal();
    services::NewOrg shop;
    shop.name = shop.branch_name = "Şehir";
    shop.owner_name = "Ayşe";
    shop.owner_email = "ayse@example.com";
    shop.owner_password = "parola-123";
    const services::CreatedOrg org = services::create_org(session, shop);
    db::RowPtr bread = db::Row::create(models::products());
    bread->set("org_id", org.org_id);
    bread->set("name", "Ekmek");
    bread->set("sale_price", 1000);
    bread->set("track_lot", false);
    session.add(bread);
    db::RowPtr branch = session.get(models::branches(), org.branch_id);
    // The settings are one JSON value, so they are read whole, changed and written back; writing
    // only the new key would drop the others.
    json settings = branch->json("settings");
    settings["eksi_stok"] = true;
    branch->set("settings", settings);
    // The requests below run in the server's own sessions and see the organisation's product and
    // setting only once they are committed.
    session.commit();

    const auto login =
        api.post("/api/auth/login", {{"email", "ayse@example.com"}, {"password", "parola-123"}});
    ASSERT_EQ(login.status, 200) << login.body;
    const json sale = {{"lines", {{{"product_id", bread->id()}, {"qty", 2}}}}};
    // The same basket is sold twice to show the counter moving on behind the W prefix. No stock
    // was received, so both sales rely on eksi_stok.
    for (const char* expected : {"WSTF0811202600001", "WSTF0811202600002"}) {
      const auto reply = api.post("/api/sales", sale, login.body["token"]);
      ASSERT_EQ(reply.status, 200) << reply.body;
      EXPECT_EQ(reply.body["no"], expected);
      EXPECT_EQ(reply.body["branch_id"], org.branch_id);
      EXPECT_EQ(reply.body["total"], 2000);
    }
  }
  core::set_wall_clock(nullptr);
}

}  // namespace
}  // namespace market::api
