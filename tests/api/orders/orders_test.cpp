/*
 * Drives quotes, customer orders and supplier orders through the HTTP API and checks both the
 * replies and the stored rows. Documents are mostly made with saved, then edited, given a status,
 * delivered through sell or listed. Refusal cases take counts() first and compare it afterwards,
 * so a partial write shows up even when the error reply is right. Expected numbers such as
 * SP0811202600001 hold a prefix, the day 08112026 and a five-digit sequence, so they depend on the
 * fixture's clock and on how many documents the test saved before.
 */
#include <gtest/gtest.h>

#include <map>

#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "tests/api/orders/orders_fixture.hpp"

namespace market::api {
namespace {

using nlohmann::json;
namespace models = db::models;

// Adds reads for the expectations below: audit entries come straight from the database, lists come
// through the API as the owner.
class Orders : public test::OrdersTest {
 protected:
  // The audit entries of the organisation with `action`, oldest first.
  std::vector<std::string> audit_details(const std::string& action) {
    db::Session session = db::SessionLocal();
    std::vector<std::string> out;
    for (const db::RowPtr& row : session.query(models::audit_log())
                                     .where("org_id", org)
                                     .where("action", action)
                                     .order_by("seq")
                                     .all()) {
      out.push_back(row->text("detail"));
    }
    return out;
  }

  json list(const std::string& query) {
    const test::ApiReply reply = api->get("/api/orders" + query, owner);
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
    // After a failure the error body is still returned.
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.body;
  }

  // Reduces a list reply to its document numbers in reply order, so one comparison checks both the
  // filter and the sorting.
  static std::vector<std::string> numbers(const json& documents) {
    std::vector<std::string> out;
    for (const json& doc : documents) out.push_back(doc["no"]);
    return out;
  }
};

TEST_P(Orders, ANewOrderIsNumberedOpenAndPricedFromTheProductWithItsLinesSummed) {
  // The three lines cover a decimal comma with a discount, a line without a product, and a price
  // that overrides the product's 30000. The second is dropped without an error, so two lines come
  // back.
  const test::ApiReply reply =
      save({{"doc_type", "siparis"},
            {"party_id", ali->id()},
            {"due_date", "2026-11-20"},
            {"note", "Cuma teslim"},
            {"lines",
             {{{"product_id", tohum->id()}, {"qty", "1,5"}, {"discount_pct", 10}},
              {{"qty", 3}},
              {{"product_id", gubre->id()}, {"qty", 2}, {"price", 25000}}}}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  const json& doc = reply.body;
  EXPECT_EQ(doc["doc_type"], "siparis");
  EXPECT_EQ(doc["no"], "SP0811202600001");
  EXPECT_EQ(doc["status"], "acik");
  EXPECT_EQ(doc["date"], "2026-11-08T10:00:00");
  EXPECT_EQ(doc["party_name"], "Ali");
  EXPECT_EQ(doc["due_date"], "2026-11-20");
  EXPECT_EQ(doc["note"], "Cuma teslim");
  // Tohum 1250 × 1.5 less 10 %: gross 1875, discount 188, total 1687, VAT 153; Gübre 2 × 25000
  // at 20 %: 50000 with VAT 8333.
  EXPECT_EQ(doc["gross"], 51875);
  // 10 % of 1875 is 187.5, which rounds up to 188. VAT is contained in the price: 1687 × 10 / 110
  // gives 153, and 50000 × 20 / 120 gives 8333.
  EXPECT_EQ(doc["discount"], 188);
  EXPECT_EQ(doc["total"], 51687);
  EXPECT_EQ(doc["kdv"], 153 + 8333);
  ASSERT_EQ(doc["lines"].size(), 2u);
  const json& first = doc["lines"][0];
  EXPECT_EQ(first["product_id"], tohum->id());
  // Quantities come back in thousandths, so the \"1,5\" sent is 1500. Nothing is delivered yet, so
  // the open quantity below is the same.
  EXPECT_EQ(first["qty"], 1500);
  EXPECT_EQ(first["price"], 1250);
  EXPECT_EQ(first["total"], 1687);
  EXPECT_EQ(first["kdv"], 153);
  EXPECT_EQ(first["open"], 1500);
  EXPECT_EQ(first["sort"], 0);
  EXPECT_EQ(first["cost"], 900);
  EXPECT_EQ(doc["lines"][1]["price"], 25000);
  // The sort values run 0, 1 without a gap, although the dropped line stood between the two
  // products in the request.
  EXPECT_EQ(doc["lines"][1]["sort"], 1);
  EXPECT_EQ(doc["related"], json::array());
  // The reply to a save has to equal what a later read gives, so a client can use it without
  // asking again.
  EXPECT_EQ(detail(doc["id"]).body, doc);
  // Amounts are whole hundredths of a lira: 51687 is written as 516,87 in the audit text.
  EXPECT_EQ(audit_details("siparis_kaydet"),
            std::vector<std::string>{"SP0811202600001 516,87 ₺ Ali"});
  // Saving an order moves no stock; the 50000 received in SetUp is still there.
  EXPECT_EQ(stock(*gubre), 50000);
}

TEST_P(Orders, EachKindTakesItsOwnPrefixAndDefaultPrice) {
  struct Case {
    const char* doc_type;
    const char* no;
    std::int64_t price;
  };
  // All three are saved in one database and each ends in 00001, so every kind has its own
  // sequence. The supplier order defaults to the purchase price of 20000, the other two to the
  // sale price of 30000.
  const Case cases[] = {{"teklif", "T0811202600001", 30000},
                        {"siparis", "SP0811202600001", 30000},
                        {"tsiparis", "TS0811202600001", 20000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc_type);
    const json doc = saved(c.doc_type, 1);
    EXPECT_EQ(doc["no"], c.no);
    EXPECT_EQ(doc["lines"][0]["price"], c.price);
    EXPECT_EQ(doc["total"], c.price);
  }
}

TEST_P(Orders, ACashierSeesNoCostOnTheLines) {
  const json doc = saved("siparis");
  const test::ApiReply reply = api->get("/api/orders/" + doc["id"].get<std::string>(), cashier);
  ASSERT_EQ(reply.status, 200) << reply.body;
  // The owner's reply in the pricing test carries the purchase price in this field; for the
  // cashier it is null.
  EXPECT_EQ(reply.body["lines"][0]["cost"], nullptr);
}

TEST_P(Orders, AQuoteWithoutPartyIsSavedWithAFreeNameButCannotBeConverted) {
  const test::ApiReply reply = save({{"doc_type", "teklif"},
                                     {"party_name", "Köyden gelen çiftçi"},
                                     {"valid_until", "2026-11-15"},
                                     {"lines", {{{"product_id", gubre->id()}, {"qty", 1}}}}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body["party_id"], nullptr);
  EXPECT_EQ(reply.body["party_name"], "Köyden gelen çiftçi");
  EXPECT_EQ(reply.body["valid_until"], "2026-11-15");
  const Counts before = counts();
  // A free name is enough to save a quote but not to make an order from it, which needs a stored
  // party. The checks below show that the refused conversion left the quote open and wrote no row.
  expect_refusal(to_order(reply.body["id"]), 400, "Siparişe çevirmek için teklife cari seçin",
                 "hata");
  EXPECT_EQ(counts(), before);
  EXPECT_EQ(detail(reply.body["id"]).body["status"], "acik");
}

TEST_P(Orders, ARefusedSaveStoresNothingAndDrawsNoNumber) {
  struct Case {
    const char* name;
    json body;
    int status;
    const char* detail;
    const char* code;
  };
  // \"gubre\" is a placeholder, replaced by the product's real id in the loop below. Ids such as
  // \"yok\" are left as they are, so they stay unknown.
  const json one_line = {{{"product_id", "gubre"}, {"qty", 1}}};
  const Case cases[] = {
      {"a sale is not an order",
       {{"doc_type", "satis"}, {"lines", one_line}},
       400,
       "Geçersiz belge türü",
       "hata"},
      {"no line names a product",
       {{"doc_type", "teklif"}, {"lines", {{{"qty", 1}}, {{"product_id", ""}, {"qty", 2}}}}},
       400,
       "En az bir ürün ekleyin",
       "hata"},
      {"an unknown party",
       {{"doc_type", "siparis"}, {"party_id", "yok"}, {"lines", one_line}},
       404,
       "Cari bulunamadı",
       "bulunamadi"},
      {"an order without party",
       {{"doc_type", "tsiparis"}, {"lines", one_line}},
       400,
       "Sipariş için cari seçin",
       "hata"},
      {"an unknown product",
       {{"doc_type", "teklif"}, {"lines", {{{"product_id", "yok"}, {"qty", 1}}}}},
       404,
       "Ürün bulunamadı",
       "bulunamadi"},
      {"a zero quantity on a later line",
       {{"doc_type", "teklif"}, {"lines", {one_line[0], {{"product_id", "gubre"}, {"qty", "0"}}}}},
       400,
       "Gübre: miktar girin",
       "hata"},
      {"a quantity that is no number",
       {{"doc_type", "teklif"}, {"lines", {{{"product_id", "gubre"}, {"qty", "iki"}}}}},
       400,
       "Gübre: miktar geçerli bir sayı değil",
       "hata"},
      {"an unknown document to change",
       {{"doc_type", "teklif"}, {"id", "yok"}, {"lines", one_line}},
       404,
       "Belge bulunamadı",
       "bulunamadi"},
  };
  const Counts before = counts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case is const, so the placeholder is replaced in a copy.
    json body = c.body;
    for (json& line : body["lines"]) {
      // value() gives an empty string for a line without product_id, so such a line passes through
      // unchanged and still tests the missing product.
      if (line.value("product_id", "") == "gubre") line["product_id"] = gubre->id();
    }
    expect_refusal(save(body), c.status, c.detail, c.code);
    // Compared after each case, so a stray row is reported under the case that wrote it. The audit
    // count is included: a refusal leaves no audit entry either.
    EXPECT_EQ(counts(), before);
  }
  // The row counts would not show a number that was drawn and then lost. The first quote that
  // succeeds must therefore still get 00001 after all the refused ones.
  EXPECT_EQ(saved("teklif")["no"], "T0811202600001");
}

TEST_P(Orders, ABodyOfTheWrongShapeIsAValidationError) {
  // In turn: no fields at all, a number as doc_type, a string as lines, and a line with a numeric
  // product id and an array as quantity. A wrong JSON shape gives 422, whereas a well-formed body
  // that breaks a rule gives 400 or 404 in the test above.
  const json bodies[] = {
      json::object(),
      {{"doc_type", 5}, {"lines", json::array()}},
      {{"doc_type", "teklif"}, {"lines", "hepsi"}},
      {{"doc_type", "teklif"}, {"lines", {{{"product_id", 7}, {"qty", {1}}}}}},
  };
  for (const json& body : bodies) {
    SCOPED_TRACE(body.dump());
    EXPECT_EQ(save(body).status, 422);
  }
}

TEST_P(Orders, AnEditReplacesTheLinesAndKeepsNumberDateAndAnApprovedStatus) {
  const json order = saved("siparis", 10);
  const std::string id = order["id"];
  // An approved order can still be edited, and the edit must not put it back to open.
  ASSERT_EQ(set_status(id, "onaylandi").status, 200);
  // Moves the clock on by an hour, so that an edit which wrote a fresh date would differ from the
  // original.
  pass_seconds(3600);
  const test::ApiReply reply = save({{"doc_type", "siparis"},
                                     {"id", id},
                                     {"party_id", veli->id()},
                                     {"lines", {{{"product_id", tohum->id()}, {"qty", 4}}}}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body["id"], id);
  EXPECT_EQ(reply.body["no"], order["no"]);
  EXPECT_EQ(reply.body["date"], order["date"]);
  EXPECT_EQ(reply.body["status"], "onaylandi");
  EXPECT_EQ(reply.body["party_name"], "Veli");
  // The lines were replaced, not added to: 4 × 1250 is 5000, with nothing left of the ten units of
  // Gübre.
  EXPECT_EQ(reply.body["total"], 5000);
  ASSERT_EQ(reply.body["lines"].size(), 1u);
  EXPECT_EQ(reply.body["lines"][0]["product_id"], tohum->id());
  // The old line stays in the table marked as deleted. The map is keyed by product, which works
  // here because the two lines name different products.
  std::map<std::string, bool> deleted_by_product;
  for (const json& line : rows_of(models::doc_lines(), id)) {
    deleted_by_product[line["product_id"]] = line["deleted"];
  }
  EXPECT_EQ(deleted_by_product,
            (std::map<std::string, bool>{{gubre->id(), true}, {tohum->id(), false}}));
  // An edit changes the existing row; a second document would mean it was saved as a new one.
  EXPECT_EQ(count(models::documents()), 1);
}

TEST_P(Orders, AnEditIsRefusedOnceDeliveryStartedOrTheDocumentIsClosed) {
  const json delivered = saved("siparis", 10);
  // Selling 4 of the 10 ordered units against the order leaves it partly delivered, a status that
  // no longer allows edits.
  ASSERT_EQ(
      sell({{"lines", {{{"product_id", gubre->id()}, {"qty", 4}}}}, {"order_id", delivered["id"]}})
          .status,
      200);
  const json delivered_then_reopened = saved("siparis", 10);
  ASSERT_EQ(sell({{"lines", {{{"product_id", gubre->id()}, {"qty", 2}}}},
                  {"order_id", delivered_then_reopened["id"]}})
                .status,
            200);
  // Setting the status back to open gets past the status check, so this document shows that the
  // delivered quantity is checked separately. Its expected message differs from the other two for
  // that reason.
  ASSERT_EQ(set_status(delivered_then_reopened["id"], "acik").status, 200);
  const json cancelled = saved("teklif", 10);
  ASSERT_EQ(set_status(cancelled["id"], "iptal").status, 200);

  struct Case {
    const char* name;
    json doc;
    const char* detail;
  };
  const Case cases[] = {
      {"partly delivered", delivered, "Yalnızca açık belge düzenlenebilir"},
      {"delivered, then set open again", delivered_then_reopened,
       "Teslimatı başlamış sipariş düzenlenemez"},
      {"cancelled", cancelled, "Yalnızca açık belge düzenlenebilir"},
  };
  const Counts before = counts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = c.doc["id"];
    const json lines_before = rows_of(models::doc_lines(), id);
    expect_refusal(save({{"doc_type", c.doc["doc_type"]},
                         {"id", id},
                         {"party_id", ali->id()},
                         {"lines", {{{"product_id", tohum->id()}, {"qty", 1}}}}}),
                   400, c.detail, "hata");
    // The row counts alone would miss a line changed in place, so the contents are compared as
    // well.
    EXPECT_EQ(rows_of(models::doc_lines(), id), lines_before);
  }
  EXPECT_EQ(counts(), before);
}

TEST_P(Orders, AStatusChangeSetsAnyListedStatusAndIsAudited) {
  const json quote = saved("teklif");
  const std::string id = quote["id"];
  // The sequence leaves the rejected and the cancelled status again, so neither is final. It ends
  // with the open status the quote started in.
  for (const char* status : {"onaylandi", "reddedildi", "iptal", "acik"}) {
    const test::ApiReply reply = set_status(id, status);
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.body["status"], status);
    EXPECT_EQ(reply.body["lines"].size(), 1u);
  }
  EXPECT_EQ(audit_details("teklif_durum"),
            (std::vector<std::string>{"T0811202600001 → onaylandi", "T0811202600001 → reddedildi",
                                      "T0811202600001 → iptal", "T0811202600001 → acik"}));
}

TEST_P(Orders, ARefusedStatusChangeStoresNothing) {
  const json quote = saved("teklif");
  // A sale is stored as a document too, so its id is found; the refusal has to come from its type,
  // hence 400 and not 404.
  const json sale = sell({{"lines", {{{"product_id", gubre->id()}, {"qty", 1}}}}}).body;
  struct Case {
    const char* name;
    std::string id;
    const char* status;
    int http;
    const char* detail;
    const char* code;
  };
  const Case cases[] = {
      {"an unknown status", quote["id"], "bitti", 400, "Geçersiz durum", "hata"},
      {"an unknown document", "yok", "iptal", 404, "Belge bulunamadı", "bulunamadi"},
      {"a sale", sale["id"], "iptal", 400, "Bu belge teklif / sipariş değil", "hata"},
  };
  const Counts before = counts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_refusal(set_status(c.id, c.status), c.http, c.detail, c.code);
  }
  EXPECT_EQ(counts(), before);
  EXPECT_EQ(detail(quote["id"]).body["status"], "acik");
  // The order detail route also reads a sale, which makes it possible to see here that its status
  // did not change.
  EXPECT_EQ(api->get("/api/orders/" + sale["id"].get<std::string>(), owner).body["status"],
            "tamam");
}

TEST_P(Orders, TheStoredTypeDecidesThePermissionOfAnEditOrStatusChange) {
  const std::string clerk = sign_in("Deniz", "cashier");  // sale.make, no purchase.make
  const json supplier_order = saved("tsiparis");
  const std::string id = supplier_order["id"];
  const std::string denied = "Bu işlem için yetkiniz yok: Alış faturası girme";
  // Another product and quantity than the stored line has, so an edit that got through would show
  // in the rows.
  const json edit_lines = {{{"product_id", tohum->id()}, {"qty", 99}}};
  const json lines_before = rows_of(models::doc_lines(), id);
  const Counts before = counts();

  // Calling the supplier order a customer order does not borrow the customer order's permission.
  expect_refusal(
      save({{"doc_type", "siparis"}, {"id", id}, {"party_id", ali->id()}, {"lines", edit_lines}},
           clerk),
      403, denied, "yetki");
  expect_refusal(
      save({{"doc_type", "tsiparis"}, {"id", id}, {"party_id", ali->id()}, {"lines", edit_lines}},
           clerk),
      403, denied, "yetki");
  expect_refusal(
      save({{"doc_type", "tsiparis"}, {"party_id", ali->id()}, {"lines", edit_lines}}, clerk), 403,
      denied, "yetki");
  // A status change carries no doc_type in its body, so the permission can only come from the
  // stored document.
  expect_refusal(set_status(id, "iptal", clerk), 403, denied, "yetki");
  // Whoever may change it still cannot change its type.
  expect_refusal(
      save({{"doc_type", "siparis"}, {"id", id}, {"party_id", ali->id()}, {"lines", edit_lines}}),
      400, "Belge türü değiştirilemez (Tedarikçi siparişi)", "hata");

  EXPECT_EQ(counts(), before);
  EXPECT_EQ(rows_of(models::doc_lines(), id), lines_before);
  const json now = detail(id).body;
  EXPECT_EQ(now["doc_type"], "tsiparis");
  EXPECT_EQ(now["status"], "acik");
}

// Each document is saved a minute after the one before, so the newest-first order never rests on
// equal times. In the end a is open, b approved, c partly delivered and d completed, with one
// quote besides them.
TEST_P(Orders, TheListShowsOneTypeNewestFirstFilteredByStatusAndText) {
  const json a = saved("siparis");
  pass_seconds(60);
  const json b = saved("siparis", 10, {{"party_id", veli->id()}});
  pass_seconds(60);
  const json c = saved("siparis");
  pass_seconds(60);
  const json d = saved("siparis");
  pass_seconds(60);
  saved("teklif");
  ASSERT_EQ(set_status(b["id"], "onaylandi").status, 200);
  ASSERT_EQ(
      sell({{"lines", {{{"product_id", gubre->id()}, {"qty", 1}}}}, {"order_id", c["id"]}}).status,
      200);
  ASSERT_EQ(set_status(d["id"], "tamam").status, 200);
  const std::string a_no = a["no"], b_no = b["no"], c_no = c["no"], d_no = d["no"];

  EXPECT_EQ(numbers(list("?type=siparis")), (std::vector<std::string>{d_no, c_no, b_no, a_no}));
  // The open filter takes in what is not finished: c is partly delivered and b approved, yet both
  // appear beside a. Only the completed d is left out.
  EXPECT_EQ(numbers(list("?type=siparis&status=acik")),
            (std::vector<std::string>{c_no, b_no, a_no}));
  EXPECT_EQ(numbers(list("?type=siparis&status=kismi")), std::vector<std::string>{c_no});
  EXPECT_EQ(numbers(list("?type=siparis&status=tamam")), std::vector<std::string>{d_no});
  // The text search ignores case and matches part of the party's name; the next line does the same
  // with a document number.
  EXPECT_EQ(numbers(list("?type=siparis&q=vEL")), std::vector<std::string>{b_no});
  EXPECT_EQ(numbers(list("?type=siparis&q=sp0811202600004")), std::vector<std::string>{d_no});
  // Without a type the list shows quotes, so only the one saved last appears.
  EXPECT_EQ(numbers(list("")), std::vector<std::string>{"T0811202600001"});
  // An unknown status gives an empty list here, while setting one is refused with 400.
  EXPECT_EQ(list("?type=siparis&status=bitti"), json::array());
  EXPECT_EQ(list("?type=tsiparis"), json::array());
  const json first = list("?type=siparis")[0];
  EXPECT_EQ(first["id"], d["id"]);
  EXPECT_EQ(first["status"], "tamam");
  // List entries leave out the lines; the detail route is where they are read.
  EXPECT_FALSE(first.contains("lines"));
}

}  // namespace

// TEST_P cases run only for the parameter values their suite is instantiated with, so a new case
// in Orders is picked up here without further registration.
MARKET_BOTH_DATABASES(Orders);

}  // namespace market::api
