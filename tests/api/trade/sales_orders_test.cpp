/*
 * Sells against stored orders and quotes and checks how much of them counts as delivered, which
 * status they get and which documents are refused. order() writes a document with one line
 * straight to the database, sell_for() sells against its id through the till, and stored() reads
 * back what was committed. Quantities in the database are thousandths, while requests give units,
 * so a sale of 4 delivers 4000.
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

// Sales that name a customer order or a quote in `order_id`.
class SaleOrders : public test::TillTest {
 protected:
  void SetUp() override {
    TillTest::SetUp();
    gubre = product("Gübre", 30000, {{"track_lot", false}});
    receive(*gubre, 50000);
  }

  // A document of `doc_type` with one line of `qty` thousandths of Gübre; `fields` add to or
  // replace the document's columns (the line takes the document's organisation).
  db::RowPtr order(const std::string& doc_type, std::int64_t qty,
                   const json& fields = json::object()) {
    json columns = {{"doc_type", doc_type}, {"date", "2026-11-07T15:00:00"}, {"status", "acik"}};
    // Applied after the defaults, so a test can replace the open status or add a party, number or
    // organisation.
    columns.update(fields);
    const db::RowPtr doc = add(models::documents(), columns);
    add(models::doc_lines(), {{"doc_id", doc->id()},
                              {"org_id", doc->text("org_id")},
                              {"product_id", gubre->id()},
                              {"name", "Gübre"},
                              {"qty", qty},
                              {"sort", 0}});
    return doc;
  }

  test::ApiReply sell_for(const std::string& order_id, json qty,
                          const json& extra = json::object()) {
    json body = {{"lines", {{{"product_id", gubre->id()}, {"qty", std::move(qty)}}}},
                 {"order_id", order_id}};
    // Merged last, so extra can add a party or payments, or replace a field set above.
    body.update(extra);
    return sell(body);
  }

  // The committed document and its first line.
  struct Stored {
    db::RowPtr doc, line;
  };
  Stored stored(const db::Row& doc) {
    // A new session for each read, so the rows come from what the request committed and not from
    // an earlier read.
    db::Session session = db::SessionLocal();
    return {session.get(models::documents(), doc.id()),
            session.query(models::doc_lines()).where("doc_id", doc.id()).first()};
  }

  db::RowPtr gubre;
};

TEST_P(SaleOrders, SalesDeliverAnOrderPartlyThenFullyAndWhatIsBeyondItIsIgnored) {
  const db::RowPtr ali = party("Ali");
  const db::RowPtr siparis = order("siparis", 10000, {{"party_id", ali->id()}});
  const std::int64_t seq_before = stored(*siparis).line->integer("seq");

  // 4000 of 10000 are delivered, so the order becomes kismi, and the line's seq must rise because
  // changes are synced in the order of seq.
  const auto first = sell_for(siparis->id(), 4, {{"party_id", ali->id()}});
  ASSERT_EQ(first.status, 200) << first.body;
  EXPECT_EQ(first.body["order_id"], siparis->id());
  Stored now = stored(*siparis);
  EXPECT_EQ(now.doc->text("status"), "kismi");
  EXPECT_EQ(now.line->integer("delivered"), 4000);
  EXPECT_GT(now.line->integer("seq"), seq_before);

  // Only 6000 are still open, so 8000 fills the line to 10000 and the other 2000 do not count
  // towards the order. The stock still loses all 12 units: 50000 - 4000 - 8000 = 38000.
  const auto second = sell_for(siparis->id(), "8");
  ASSERT_EQ(second.status, 200) << second.body;
  now = stored(*siparis);
  EXPECT_EQ(now.doc->text("status"), "tamam");
  EXPECT_EQ(now.line->integer("delivered"), 10000);
  EXPECT_EQ(now.line->integer("qty"), 10000);
  EXPECT_EQ(stock(*gubre), 38000);
}

TEST_P(SaleOrders, EverySaleLineDeliversItsThousandthsAndProductsOffTheOrderAreIgnored) {
  const db::RowPtr tohum = product("Tohum", 5000, {{"track_lot", false}});
  receive(*tohum, 5000);
  const db::RowPtr siparis = order("siparis", 10000);
  // A second line for the same product, which takes what the first has no room for.
  const db::RowPtr later = add(models::doc_lines(), {{"doc_id", siparis->id()},
                                                     {"product_id", gubre->id()},
                                                     {"name", "Gübre"},
                                                     {"qty", 5000},
                                                     {"sort", 1}});
  // The first 6000 go to the first order line. Of the 7500 in the third sale line, 4000 fill it up
  // and 3500 pass to the second, which stays 1500 short, so the order is only partly delivered.
  // Tohum is on no order line and changes nothing there.
  const auto reply = sell({{"lines",
                            {{{"product_id", gubre->id()}, {"qty", 6}},
                             {{"product_id", tohum->id()}, {"qty", 1}},
                             {{"product_id", gubre->id()}, {"qty", "7,5"}}}},
                           {"order_id", siparis->id()}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  const Stored now = stored(*siparis);
  EXPECT_EQ(now.line->integer("delivered"), 10000);
  db::Session session = db::SessionLocal();
  EXPECT_EQ(session.get(models::doc_lines(), later->id())->integer("delivered"), 3500);
  EXPECT_EQ(now.doc->text("status"), "kismi");
}

TEST_P(SaleOrders, ASaleNamingAQuoteTurnsItIntoDonustuEvenWhenOnlyPartOfItIsSold) {
  const db::RowPtr teklif = order("teklif", 5000);
  // 2000 of 5000 would leave an order at kismi, but a quote becomes donustu with its first sale.
  const auto reply = sell_for(teklif->id(), 2);
  ASSERT_EQ(reply.status, 200) << reply.body;
  const Stored now = stored(*teklif);
  EXPECT_EQ(now.doc->text("status"), "donustu");
  EXPECT_EQ(now.line->integer("delivered"), 2000);
}

TEST_P(SaleOrders, ASaleNamingWhatItCannotDeliverIsRefusedAndLeavesTheDocumentAlone) {
  struct Case {
    const char* name;
    db::RowPtr doc;  // null: an id that names no document
    int status;
    const char* detail;
    const char* code;
  };
  const char* not_ours = "Satış yalnızca teklif veya müşteri siparişini teslim edebilir";
  // An order of another organisation or a deleted one gets the same 404 as an unknown id; a wrong
  // kind of document or a closed one gets 400. The documents are stored while this array is built.
  const Case cases[] = {
      {"an order of another organisation", order("siparis", 10000, {{"org_id", "baska-firma"}}),
       404, "Sipariş bulunamadı", "bulunamadi"},
      {"a deleted order", order("siparis", 10000, {{"deleted", true}}), 404, "Sipariş bulunamadı",
       "bulunamadi"},
      {"no document", nullptr, 404, "Sipariş bulunamadı", "bulunamadi"},
      {"a purchase", order("alis", 10000, {{"status", "tamam"}}), 400, not_ours, "hata"},
      {"a supplier order", order("tsiparis", 10000), 400, not_ours, "hata"},
      {"a rejected order", order("siparis", 10000, {{"no", "SP9"}, {"status", "reddedildi"}}), 400,
       "SP9 numaralı belge açık değil (durum: reddedildi)", "hata"},
      {"a cancelled order", order("siparis", 10000, {{"no", "SP9"}, {"status", "iptal"}}), 400,
       "SP9 numaralı belge açık değil (durum: iptal)", "hata"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = c.doc ? c.doc->id() : "bu-belge-yok";
    const Stored before = c.doc ? stored(*c.doc) : Stored{};
    expect_refusal(sell_for(id, 4), c.status, c.detail, c.code);
    EXPECT_EQ(stock(*gubre), 50000);
    if (!c.doc) continue;
    const Stored after = stored(*c.doc);
    EXPECT_EQ(after.line->integer("delivered"), 0);
    // A write that restored the same values but moved hlc would still fail here.
    EXPECT_EQ(after.line->text("hlc"), before.line->text("hlc"));
    EXPECT_EQ(after.doc->text("status"), before.doc->text("status"));
    EXPECT_EQ(after.doc->text("hlc"), before.doc->text("hlc"));
  }
  // Six documents are set up above and count() is expected to report five, so a sale stored by
  // mistake would show up as one more.
  EXPECT_EQ(count(models::documents()), 5);
}

TEST_P(SaleOrders, ARefusedSaleDeliversNothing) {
  struct Case {
    const char* name;
    json qty;
    json extra;
    const char* detail;
    const char* code;
  };
  // The first case fails on stock, 60 against 50. The second has enough stock but asks for credit
  // of 4 * 30000 = 120000 without a customer, so it fails only after its lines were handled.
  const Case cases[] = {
      {"short of stock", 60, json::object(), "Gübre: stok yetersiz (mevcut 50 adet)", "stok"},
      {"refused by the payments after the lines",
       4,
       {{"payments", {{{"method", "veresiye"}, {"amount", 120000}}}}},
       "Veresiye satış için müşteri (cari) seçin",
       "hata"},
  };
  const db::RowPtr siparis = order("siparis", 10000);
  const Stored before = stored(*siparis);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_refusal(sell_for(siparis->id(), c.qty, c.extra), 400, c.detail, c.code);
    const Stored after = stored(*siparis);
    EXPECT_EQ(after.line->integer("delivered"), 0);
    EXPECT_EQ(after.line->text("hlc"), before.line->text("hlc"));
    EXPECT_EQ(after.doc->text("status"), "acik");
  }
  // The order itself is the one document.
  EXPECT_EQ(count(models::documents()), 1);
}

}  // namespace

MARKET_BOTH_DATABASES(SaleOrders);

}  // namespace market::api
