/*
 * Posts supplier invoices to /api/purchases and checks what each one changes: the reply, stock
 * moves, the supplier's ledger, payments, product prices and a supplier order being delivered. A
 * test creates products and parties with the fixture's helpers, sends a body built with line
 * through buy, then reads rows back with rows_of, stored and count. Quantities are stored in
 * thousandths, so 2 units read as 2000. In the ledger an invoice is negative and a payment
 * positive, so a negative party balance is money the shop owes. The expected dates and numbers
 * rely on the fixture's clock standing at 2026-11-08T10:00:00.
 */
#include <gtest/gtest.h>

#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "tests/api/trade/till_fixture.hpp"

namespace market::api {
namespace {

using nlohmann::json;
namespace models = db::models;

class Purchases : public test::TillTest {
 protected:
  // The number is IRS, the day as 08112026 and the counter 00001, so it fits only the first
  // purchase stored in a test, and only while the fixture's clock stays on that day.
  static constexpr const char* FIRST_PURCHASE = "IRS0811202600001";

  test::ApiReply buy(const json& body, const std::string& token) {
    return api->post("/api/purchases", body, token);
  }
  // Buys as the owner, so a refusal through this overload comes from a business rule and not from
  // a missing permission.
  test::ApiReply buy(const json& body) { return buy(body, owner); }

  // Opens a new session for each read, so the row shows what the request committed. Callers
  // dereference the result without checking it, so the id must exist.
  db::RowPtr stored(const db::Table& table, const std::string& id) {
    db::Session session = db::SessionLocal();
    return session.get(table, id);
  }
};

// qty is json and not a number because the endpoint also takes text such as "2" or "0,0004". Keys
// in extra overwrite product_id and qty when they have the same name.
json line(const db::Row& product, json qty, const json& extra = json::object()) {
  json out = {{"product_id", product.id()}, {"qty", std::move(qty)}};
  out.update(extra);
  return out;
}

// Follows one product through a purchase of two lots and a sale. The lot that expires later is
// listed first, so the sale's order can only come from the expiry dates and not from the order of
// receipt.
TEST_P(Purchases, TwoLotsAreReceivedAtTheirCostAndASaleThenTakesTheEarlierOne) {
  const db::RowPtr drug = product("Fungisit", 25000, {{"kdv_rate", 20}, {"buy_price", 15000}});
  const db::RowPtr supplier = party("Agro Tedarik");
  const auto reply = buy(
      {{"party_id", supplier->id()},
       {"supplier_doc_no", "A-77"},
       {"due_date", "2026-12-08"},
       {"lines",
        {line(*drug, 3, {{"price", 18000}, {"lot", " LATE "}, {"skt", "2027-05-01"}}),
         line(
             *drug, "2",
             {{"price", 17000}, {"lot", "SOON"}, {"skt", "2026-12-01"}, {"sale_price", 26000}})}}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  const json& doc = reply.body;
  EXPECT_EQ(doc["doc_type"], "alis");
  EXPECT_EQ(doc["no"], FIRST_PURCHASE);
  EXPECT_EQ(doc["date"], "2026-11-08T10:00:00");
  EXPECT_EQ(doc["party_name"], "Agro Tedarik");
  EXPECT_EQ(doc["invoice_kind"], "fatura");
  EXPECT_EQ(doc["supplier_doc_no"], "A-77");
  EXPECT_EQ(doc["warehouse_id"], warehouse);
  // 3 x 18000 + 2 x 17000 = 54000 + 34000.
  EXPECT_EQ(doc["gross"], 88000);
  EXPECT_EQ(doc["discount"], 0);
  // Prices include VAT, so the tax is taken out of each line's total and rounded per line: 54000 x
  // 20 / 120 = 9000 and 34000 x 20 / 120 = 5666.67, rounded to 5667. The total therefore stays at
  // 88000.
  EXPECT_EQ(doc["kdv"], 9000 + 5667);
  EXPECT_EQ(doc["total"], 88000);
  EXPECT_EQ(doc["paid"], 0);
  EXPECT_EQ(doc["credit"], 88000);
  EXPECT_EQ(doc["fx_code"], "");
  EXPECT_EQ(doc["fx_rate"], 0);
  EXPECT_EQ(doc["bku_status"], "yok");
  // Nothing was paid, so the whole invoice is owed to the supplier.
  EXPECT_EQ(doc["party_balance"], -88000);
  EXPECT_EQ(doc["payments"], json::array());
  ASSERT_EQ(doc["lines"].size(), 2u);
  // The request sent " LATE "; the lot is stored trimmed, which keeps one lot from splitting in
  // two over stray spaces.
  EXPECT_EQ(doc["lines"][0]["lot"], "LATE");
  EXPECT_EQ(doc["lines"][0]["cost"], 18000);
  EXPECT_EQ(doc["lines"][1]["sort"], 1);
  // The text "2" is read as a quantity like the number 3 on the first line.
  EXPECT_EQ(doc["lines"][1]["qty"], 2000);
  EXPECT_EQ(doc["lines"][1]["kdv"], 5667);

  const json moves = rows_of(models::stock_moves(), doc["id"]);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[1]["qty"], 2000);
  EXPECT_EQ(moves[1]["kind"], "alis");
  EXPECT_EQ(moves[1]["unit_cost"], 17000);
  EXPECT_EQ(moves[1]["skt"], "2026-12-01");
  const json ledger = rows_of(models::ledger(), doc["id"]);
  ASSERT_EQ(ledger.size(), 1u);
  EXPECT_EQ(ledger[0]["amount"], -88000);
  EXPECT_EQ(ledger[0]["kind"], "alis");
  // The ledger entry cites the supplier's own document number, not the number the shop gave the
  // purchase.
  EXPECT_EQ(ledger[0]["description"], "Alış A-77");
  EXPECT_EQ(ledger[0]["due_date"], "2026-12-08");
  EXPECT_EQ(doc["due_date"], "2026-12-08");
  const db::RowPtr after = stored(models::products(), drug->id());
  // Both lines are for the same product and the last one decides: buy_price ends at 17000, not
  // 18000 or an average. Only the second line carries a sale_price, which replaces the 25000 the
  // product started with.
  EXPECT_EQ(after->integer("buy_price"), 17000);
  EXPECT_EQ(after->integer("sale_price"), 26000);
  // The sale price went from 25000 to 26000, yet a change made through a purchase adds no
  // price_history row.
  EXPECT_EQ(count(models::price_history()), 0);

  const auto sale = sell({{"lines", {line(*drug, 3)}}});
  ASSERT_EQ(sale.status, 200) << sale.body;
  // SOON expires on 2026-12-01 and LATE on 2027-05-01, so the 3 units are 2 from SOON, which
  // empties it, and 1 from LATE. The line names both lots in the order they were used, and each
  // lot gets its own stock move.
  EXPECT_EQ(sale.body["lines"][0]["lot"], "SOON,LATE");
  EXPECT_EQ(sale.body["lines"][0]["price"], 26000);
  // The cost equals the product's buy_price. Averaging the lots taken would give (2 x 17000 +
  // 18000) / 3 = 17333.
  EXPECT_EQ(sale.body["lines"][0]["cost"], 17000);
  const json sold = rows_of(models::stock_moves(), sale.body["id"]);
  ASSERT_EQ(sold.size(), 2u);
  EXPECT_EQ(sold[0]["lot"], "SOON");
  EXPECT_EQ(sold[0]["qty"], -2000);
  EXPECT_EQ(sold[1]["lot"], "LATE");
  EXPECT_EQ(sold[1]["qty"], -1000);
}

// Each case buys one line and checks price, total, VAT and unit cost. The unit cost is the line's
// total after discount divided by the quantity, and it also becomes the product's buy_price.
TEST_P(Purchases, LinePricesAndUnitCostsFollowTheInvoice) {
  struct Case {
    const char* name;
    json body;  // the request without lines
    json line;  // the one line's fields beside the product
    std::int64_t kdv_rate;
    std::int64_t price, total, kdv, cost;
  };
  // Worked by case: 1050 x 32.1234 = 33729.57, stored as 33730, with the price of 1 ignored. 2 x
  // 550 = 1100 less 9% is 1001, and 500.5 goes to the even 500. 3 x 400 = 1200 less a sixth is
  // 1000, and 333.33 gives 333. 1000 plus 20% is 1200, of which 200 is VAT. Without fx_code the
  // fx_price of 1050 is ignored and 700 stands.
  const Case cases[] = {
      {"a dollar price at the invoice's rate",
       {{"fx_code", "usd"}, {"fx_rate", 32.1234}},
       {{"qty", 1}, {"fx_price", 1050}, {"price", 1}},
       0,
       33730,
       33730,
       0,
       33730},
      {"two units totalling 1001 cost 500 each, ties to even",
       json::object(),
       {{"qty", 2}, {"price", 550}, {"discount_pct", 9}},
       0,
       550,
       1001,
       0,
       500},
      {"three units totalling 1000 cost 333 each",
       json::object(),
       {{"qty", 3}, {"price", 400}, {"discount_pct", 16.666666666666668}},
       0,
       400,
       1000,
       0,
       333},
      {"a price without VAT gets the VAT added",
       json::object(),
       {{"qty", 1}, {"price", 1000}, {"price_excl", true}},
       20,
       1200,
       1200,
       200,
       1200},
      {"a lira invoice ignores a dollar price",
       json::object(),
       {{"qty", 1}, {"price", 700}, {"fx_price", 1050}},
       0,
       700,
       700,
       0,
       700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new product for each case, so the buy_price read at the end of the loop was written by
    // this case and not by an earlier one.
    const db::RowPtr goods = product(c.name, 90000, {{"kdv_rate", c.kdv_rate}});
    json one = c.line;
    one["product_id"] = goods->id();
    json body = c.body;
    body["lines"] = json::array({one});
    const auto reply = buy(body);
    ASSERT_EQ(reply.status, 200) << reply.body;
    const json& stored_line = reply.body["lines"][0];
    EXPECT_EQ(stored_line["price"], c.price);
    EXPECT_EQ(stored_line["total"], c.total);
    EXPECT_EQ(stored_line["kdv"], c.kdv);
    EXPECT_EQ(stored_line["cost"], c.cost);
    // It must follow the cost and not the price; the two differ in the discounted cases, such as
    // 500 against 550.
    EXPECT_EQ(stored(models::products(), goods->id())->integer("buy_price"), c.cost);
  }
}

// The ledger keeps each amount in lira and also in the invoice's currency. The lower-case "usd" in
// the request comes back as "USD".
TEST_P(Purchases, AForeignCurrencyInvoiceKeepsItsAmountsInTheCurrencyOnTheSuppliersAccount) {
  const db::RowPtr goods = product("Gübre", 90000, {{"kdv_rate", 0}});
  const db::RowPtr supplier = party("İthalatçı");
  const auto reply = buy({{"party_id", supplier->id()},
                          {"fx_code", "usd"},
                          {"fx_rate", 32.1234},
                          {"lines", {line(*goods, 1, {{"fx_price", 1050}})}},
                          {"payments", {{{"method", "havale"}, {"amount", 10000}}}}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body["fx_code"], "USD");
  EXPECT_EQ(reply.body["fx_rate"], 32.1234);
  EXPECT_EQ(reply.body["total"], 33730);
  EXPECT_EQ(reply.body["paid"], 10000);
  // 33730 - 10000 = 23730 is left on the supplier's account.
  EXPECT_EQ(reply.body["credit"], 23730);
  const json ledger = rows_of(models::ledger(), reply.body["id"]);
  ASSERT_EQ(ledger.size(), 2u);
  EXPECT_EQ(ledger[0]["amount"], -33730);
  EXPECT_EQ(ledger[0]["fx_code"], "USD");
  // The line's 1050 dollars, negative like its lira amount.
  EXPECT_EQ(ledger[0]["fx_amount"], -1050);
  EXPECT_EQ(ledger[1]["amount"], 10000);
  EXPECT_EQ(ledger[1]["kind"], "odeme");
  EXPECT_EQ(ledger[1]["description"], "Alış ödemesi " + std::string(FIRST_PURCHASE));
  // The lira payment is converted at the invoice's rate: 10000 / 32.1234 = 311.3, stored as 311.
  EXPECT_EQ(ledger[1]["fx_amount"], 311);
  ASSERT_EQ(reply.body["payments"].size(), 1u);
  // The same payment has opposite signs in two places: +10000 in the ledger lowers the debt,
  // -10000 in the payments is money leaving the account. The method havale picks the banka
  // account.
  EXPECT_EQ(reply.body["payments"][0]["amount"], -10000);
  EXPECT_EQ(reply.body["payments"][0]["account_id"], account("banka"));
}

// A rate of 35 without a currency code must have no effect: the code stays empty, the rate is
// stored as 0, and neither the invoice nor its payment gets a foreign amount.
TEST_P(Purchases, ALiraPurchaseWithASupplierAndAPaymentHasNoForeignShadow) {
  const db::RowPtr goods = product("Gübre", 90000, {{"kdv_rate", 0}});
  const db::RowPtr supplier = party("Yerel Bayi");
  const auto reply = buy({{"party_id", supplier->id()},
                          {"fx_rate", 35},
                          {"lines", {line(*goods, 2, {{"price", 500}})}},
                          {"payments", {{{"method", "kart"}, {"amount", 400}}}}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body["fx_code"], "");
  EXPECT_EQ(reply.body["fx_rate"], 0);
  const json ledger = rows_of(models::ledger(), reply.body["id"]);
  ASSERT_EQ(ledger.size(), 2u);
  for (const json& entry : ledger) {
    EXPECT_EQ(entry["fx_code"], "");
    EXPECT_EQ(entry["fx_amount"], 0);
  }
  EXPECT_EQ(ledger[1]["amount"], 400);
  // 2 x 500 = 1000 was invoiced and 400 paid, so 600 is still owed.
  EXPECT_EQ(reply.body["party_balance"], -600);
}

// The 200 paid over the total of 1000 stays on the supplier's account in the shop's favour: credit
// is -200 and the balance +200.
TEST_P(Purchases, PayingMoreThanTheInvoiceLeavesANegativeCreditAndGivesNoChange) {
  const db::RowPtr goods = product("Gübre", 90000, {{"kdv_rate", 0}});
  const db::RowPtr supplier = party("Bayi");
  const auto reply = buy({{"party_id", supplier->id()},
                          {"lines", {line(*goods, 1, {{"price", 1000}})}},
                          {"payments", {{{"amount", 1200}}, {{"method", "kart"}, {"amount", 0}}}}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body["total"], 1000);
  EXPECT_EQ(reply.body["paid"], 1200);
  EXPECT_EQ(reply.body["credit"], -200);
  EXPECT_EQ(reply.body["party_balance"], 200);
  // Two payments were sent, but the one of 0 leaves no row.
  ASSERT_EQ(reply.body["payments"].size(), 1u);
  const json& paid = reply.body["payments"][0];
  EXPECT_EQ(paid["amount"], -1200);
  // The payment named no method, so it counts as nakit and is booked to the kasa account.
  EXPECT_EQ(paid["method"], "nakit");
  EXPECT_EQ(paid["kind"], "alis");
  EXPECT_EQ(paid["account_id"], account("kasa"));
  EXPECT_EQ(paid["description"], "Alış " + std::string(FIRST_PURCHASE));
  EXPECT_EQ(rows_of(models::cash_moves(), reply.body["id"]).size(), 1u);
}

// The order is written straight to the tables, with 10 units open as qty 10000. Receiving 4 of
// them sets delivered to 4000 and moves the order from acik to kismi. The purchase line names only
// the product, not the order line.
TEST_P(Purchases, AReceiptDeliversPartOfASupplierOrder) {
  const db::RowPtr goods = product("Gübre", 90000, {{"kdv_rate", 0}});
  const db::RowPtr supplier = party("Bayi");
  const db::RowPtr order = add(models::documents(), {{"doc_type", "tsiparis"},
                                                     {"no", "TS0711202600001"},
                                                     {"date", "2026-11-07T15:00:00"},
                                                     {"party_id", supplier->id()},
                                                     {"status", "acik"}});
  const db::RowPtr order_line = add(models::doc_lines(), {{"doc_id", order->id()},
                                                          {"product_id", goods->id()},
                                                          {"name", "Gübre"},
                                                          {"qty", 10000},
                                                          {"sort", 0}});
  const auto reply = buy({{"party_id", supplier->id()},
                          {"order_id", order->id()},
                          {"lines", {line(*goods, "4", {{"price", 100}})}}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body["order_id"], order->id());
  EXPECT_EQ(stored(models::documents(), order->id())->text("status"), "kismi");
  EXPECT_EQ(stored(models::doc_lines(), order_line->id())->integer("delivered"), 4000);
}

// Each refusal must leave documents, lines, stock, ledger, cash and the product's buy_price as
// they were, including refusals found late, such as a bad second line after a good first one.
TEST_P(Purchases, ARefusedPurchaseStoresNothing) {
  const db::RowPtr goods = product("Gübre", 90000, {{"buy_price", 123}, {"track_lot", true}});
  const db::RowPtr drug = product("İlaç", 90000, {{"takip", "bku"}, {"track_lot", true}});
  const db::RowPtr customer_order =
      add(models::documents(),
          {{"doc_type", "siparis"}, {"date", "2026-11-07T15:00:00"}, {"status", "acik"}});
  const db::RowPtr cancelled_order = add(models::documents(), {{"doc_type", "tsiparis"},
                                                               {"no", "TS1"},
                                                               {"date", "2026-11-07T15:00:00"},
                                                               {"status", "iptal"}});
  // A cashier given only the right to purchase, so the customer order case gets past the
  // permission check and is refused for the order's type.
  const std::string can_buy = sign_in("Deniz", "cashier", json::array({"purchase.make"}));
  const json one = json::array({line(*goods, 1, {{"price", 100}})});
  struct Case {
    const char* name;
    json body;
    std::string token;
    int status;
    std::string detail;
    const char* code;
  };
  // Each body breaks a single rule. "0,0004" uses a decimal comma and is less than one thousandth,
  // so it counts as 0. The expiry 2026-11-07 is the day before the fixture's today.
  const Case cases[] = {
      {"a cashier",
       {{"lines", one}},
       cashier,
       403,
       "Bu işlem için yetkiniz yok: Alış faturası girme",
       "yetki"},
      {"no lines", json::object(), owner, 400, "Alış satırı yok", "hata"},
      {"an unknown warehouse",
       {{"lines", one}, {"warehouse_id", "yok"}},
       owner,
       404,
       "Depo bulunamadı",
       "bulunamadi"},
      {"an unknown supplier",
       {{"lines", one}, {"party_id", "yok"}},
       owner,
       404,
       "Tedarikçi bulunamadı",
       "bulunamadi"},
      {"a currency without a rate",
       {{"lines", one}, {"fx_code", "EUR"}},
       owner,
       400,
       "Dövizli faturada kur girin",
       "hata"},
      {"an unknown product",
       {{"lines", {{{"product_id", "yok"}, {"qty", 1}}}}},
       owner,
       404,
       "Ürün bulunamadı",
       "bulunamadi"},
      {"a quantity of 0 on the second line",
       {{"lines", {line(*goods, 1), line(*goods, "0,0004")}}},
       owner,
       400,
       "Gübre: miktar sıfırdan büyük olmalı",
       "hata"},
      {"expired goods",
       {{"lines", {line(*goods, 1, {{"skt", "2026-11-07"}})}}},
       owner,
       400,
       "Gübre: son kullanma tarihi geçmiş ürün stoğa alınamaz (2026-11-07)",
       "hata"},
      {"a plant-protection product without expiry",
       {{"lines", {line(*drug, 1, {{"lot", "L1"}})}}},
       owner,
       400,
       "İlaç: bitki koruma ürününde son kullanma tarihi zorunlu",
       "hata"},
      {"an unknown account",
       {{"lines", one}, {"payments", {{{"amount", 100}, {"account_id", "yok"}}}}},
       owner,
       404,
       "Hesap bulunamadı",
       "bulunamadi"},
      {"a customer order",
       {{"lines", one}, {"order_id", customer_order->id()}},
       can_buy,
       400,
       "Alış yalnızca tedarikçi siparişini teslim alabilir",
       "hata"},
      {"a cancelled supplier order",
       {{"lines", one}, {"order_id", cancelled_order->id()}},
       owner,
       400,
       "TS1 numaralı belge açık değil (durum: iptal)",
       "hata"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_refusal(buy(c.body, c.token), c.status, c.detail, c.code);
    // The two documents are the orders inserted above; a stored purchase would make it 3.
    EXPECT_EQ(count(models::documents()), 2);
    EXPECT_EQ(count(models::doc_lines()), 0);
    EXPECT_EQ(count(models::stock_moves()), 0);
    EXPECT_EQ(count(models::ledger()), 0);
    EXPECT_EQ(count(models::cash_moves()), 0);
    // Product rows are checked too, since a purchase that went through at 100 would have replaced
    // the 123.
    EXPECT_EQ(stored(models::products(), goods->id())->integer("buy_price"), 123);
  }
  // The same line is accepted once nothing is wrong with the request, and it gets counter 00001,
  // so the refused attempts used up no numbers.
  const auto accepted = buy({{"lines", one}});
  ASSERT_EQ(accepted.status, 200) << accepted.body;
  EXPECT_EQ(accepted.body["no"], FIRST_PURCHASE);
}

TEST_P(Purchases, ExpiredGoodsAreReceivedWhenAllowedAndCodesAreRequiredWhereTheBranchSaysSo) {
  const db::RowPtr goods = product("Gübre", 90000, {{"barcode", "8690000000011"}});
  const auto expired = buy({{"allow_expired", true},
                            {"lines", {line(*goods, 1, {{"skt", "2026-01-01"}, {"lot", "E"}})}}});
  ASSERT_EQ(expired.status, 200) << expired.body;
  EXPECT_EQ(expired.body["lines"][0]["skt"], "2026-01-01");

  // Switched on only after the first purchase, whose line carries no codes and would be refused
  // under this setting.
  set_branch_settings({{"barkod_zorunlu", true}});
  expect_refusal(buy({{"lines", {line(*goods, 1)}}}), 400,
                 "Gübre: barkodu / karekodu okutulmadı. Ürünü okuyucuyla okutun.", "barkod");
  // The scanned code is matched and stored without the spaces around it.
  const auto scanned = buy({{"lines", {line(*goods, 1, {{"codes", {" 8690000000011 "}}})}}});
  ASSERT_EQ(scanned.status, 200) << scanned.body;
  EXPECT_EQ(scanned.body["lines"][0]["codes"], json::array({"8690000000011"}));
}

// The user may enter purchases but not see costs, so the reply to their own purchase has a null
// cost. The key itself stays: reply is const, and json's const operator[] needs the key to exist.
TEST_P(Purchases, TheReplyHidesCostsFromUsersWhoMayNotSeeThem) {
  const db::RowPtr goods = product("Gübre", 90000);
  const std::string can_buy = sign_in("Deniz", "cashier", json::array({"purchase.make"}));
  const auto reply = buy({{"lines", {line(*goods, 1, {{"price", 100}})}}}, can_buy);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body["lines"][0]["cost"], nullptr);
  EXPECT_EQ(reply.body["user_name"], "Deniz");
}

}  // namespace

// TEST_P bodies run only once the suite is instantiated, so without this line none of the tests
// above would run.
MARKET_BOTH_DATABASES(Purchases);

}  // namespace market::api
