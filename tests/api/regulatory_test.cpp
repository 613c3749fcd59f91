/*
 * Checks the rules on selling regulated farm goods and the queue of sales waiting to be reported
 * to the Ministry. The fixture creates four products, each under a different rule; tests sell
 * them, read /api/regulatory through queue, and mark documents through /api/docs/<id>/regulatory.
 * A sale starts as bekliyor for the bku or gts report its products need, and marking it takes it
 * out of the default queue. Buyer details are demanded only while the branch setting
 * mevzuat_kayit_zorunlu is on, so tests about the queue leave it off and sell with no details.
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

// Passes the check-digit rule of Turkish identity numbers: the tenth digit is (7 x 2 - 0) mod 10 =
// 4 and the last is (1 + 1 + 4) mod 10 = 6. For 12345678901 the tenth digit would have to be 5, so
// that one serves as the invalid number.
constexpr const char* VALID_TC = "10000000146";

class Regulatory : public test::TillTest {
 protected:
  void SetUp() override {
    TillTest::SetUp();
    // No test here receives stock, so sales must be allowed to take it below zero.
    set_branch_settings({{"eksi_stok", true}});
    pesticide = product("Böcek ilacı", 50000, {{"takip", "bku"}, {"track_lot", false}});
    prescribed =
        product("Reçeteli", 70000, {{"takip", "bku"}, {"receteli", true}, {"track_lot", false}});
    fertiliser = product("Gübre", 90000, {{"takip", "gts"}, {"kdv_rate", 0}, {"track_lot", false}});
    banned = product("Yasaklı", 1000, {{"banned", true}, {"track_lot", false}});
  }

  // Sells one unit. party_id is left out of the body when not given, so the sale has no party at
  // all.
  test::ApiReply sell_of(const db::Row& product, const json& regulatory,
                         const std::optional<std::string>& party_id = std::nullopt) {
    json body = {{"lines", {{{"product_id", product.id()}, {"qty", 1}}}},
                 {"regulatory", regulatory}};
    if (party_id) body["party_id"] = *party_id;
    return sell(body);
  }

  // Returns the document numbers in the order the endpoint lists them. An empty status sends no
  // parameter and so gets the default list of what still waits. It reads as the cashier, who may
  // see the queue but not mark it.
  std::vector<std::string> queue(const std::string& status = "") {
    const auto reply =
        api->get("/api/regulatory" + (status.empty() ? "" : "?status=" + status), cashier);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns one.
    EXPECT_EQ(reply.status, 200) << reply.body;
    std::vector<std::string> numbers;
    for (const json& doc : reply.body) numbers.push_back(doc["no"]);
    return numbers;
  }

  // Filled again by SetUp for each test. The refusal cases borrow raw pointers from these, so the
  // rows must stay held while the cases run.
  db::RowPtr pesticide, prescribed, fertiliser, banned;
};

// Each case supplies what the earlier checks ask for, so that just the named rule stops it. The
// prescribed product also lacks an SMS code but is refused as "recete", so the prescription is
// checked first.
TEST_P(Regulatory, EachRefusalCarriesItsCode) {
  set_branch_settings({{"mevzuat_kayit_zorunlu", true}});
  // With no buyer_tc in the request, the party's own number is used and checked, which is why the
  // refusal quotes this one.
  const db::RowPtr ali = party("Ali", {{"tc_no", "12345678901"}});
  const struct {
    const char* rule;
    const db::Row* product;
    json regulatory;
    std::optional<std::string> party_id;
    std::string detail;
    std::string code;
  } cases[] = {
      {"banned", banned.get(), json::object(), std::nullopt,
       "Yasaklı yasaklı / ruhsatı iptal edilmiş ürün olarak işaretli. Satılamaz.", "hata"},
      {"a dealer buying plant protection",
       pesticide.get(),
       {{"buyer_type", "depo"}, {"buyer_tc", VALID_TC}},
       std::nullopt,
       "Yönetmelik gereği bayi, bitki koruma ürününü yalnızca üreticiye (kullanıcıya) satabilir.",
       "hata"},
      {"no identity number", fertiliser.get(), json::object(), std::nullopt,
       "Alıcının TC kimlik numarasını girin.", "tc"},
      {"the party's invalid identity number", fertiliser.get(), json::object(), ali->id(),
       "TC kimlik numarası geçersiz: 12345678901", "tc"},
      {"no prescription number",
       prescribed.get(),
       {{"buyer_tc", VALID_TC}},
       std::nullopt,
       "Reçeteli ürün için reçete numarası gerekli: Reçeteli",
       "recete"},
      {"no SMS code",
       pesticide.get(),
       {{"buyer_tc", VALID_TC}},
       std::nullopt,
       "Bitki koruma ürünü satışı için çiftçinin SMS doğrulama kodu veya taahhüt numarası gerekli.",
       "sms"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    expect_refusal(sell_of(*c.product, c.regulatory, c.party_id), 400, c.detail, c.code);
  }
  EXPECT_EQ(count(models::documents()), 0);
}

// The buyer's identity number and CKS number come from the party, the other details from the
// request. The commitment number, stored trimmed, is enough without an SMS code. One sale with
// both kinds of product waits for both reports.
TEST_P(Regulatory, ASaleStoresTheBuyerAndWaitsToBeReported) {
  set_branch_settings({{"mevzuat_kayit_zorunlu", true}});
  const db::RowPtr farmer = party("Veli", {{"tc_no", VALID_TC}, {"cks_no", "CKS-9"}});
  const auto reply = sell({{"lines",
                            {{{"product_id", pesticide->id()}, {"qty", 1}},
                             {{"product_id", fertiliser->id()}, {"qty", 2}}}},
                           {"party_id", farmer->id()},
                           {"regulatory",
                            {{"taahhut_no", " T-1 "},
                             {"crop", "Buğday"},
                             {"area_dekar", 12.5},
                             {"target_pest", "Süne"}}}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  const json& doc = reply.body;
  EXPECT_EQ(doc["buyer_type"], "uretici");
  EXPECT_EQ(doc["buyer_tc"], VALID_TC);
  EXPECT_EQ(doc["cks_no"], "CKS-9");
  EXPECT_EQ(doc["taahhut_no"], "T-1");
  EXPECT_EQ(doc["crop"], "Buğday");
  EXPECT_EQ(doc["area_dekar"], 12.5);
  EXPECT_EQ(doc["target_pest"], "Süne");
  EXPECT_EQ(doc["bku_status"], "bekliyor");
  EXPECT_EQ(doc["gts_status"], "bekliyor");
  const auto plain = sell({{"lines", {{{"product_id", banned->id()}, {"qty", 1}}}}});
  EXPECT_EQ(plain.status, 400);
}

TEST_P(Regulatory, TheQueueListsWhatWaitsAndMarkingTakesItOut) {
  const auto first = sell_of(*pesticide, json::object());
  // Puts the second sale a minute later, so the newest-first order of the queue is certain.
  pass_seconds(60);
  const auto second = sell_of(*fertiliser, json::object());
  const db::RowPtr bread = product("Ekmek", 1000, {{"track_lot", false}});
  const auto untracked = sell({{"lines", {{{"product_id", bread->id()}, {"qty", 1}}}}});
  ASSERT_EQ(untracked.status, 200);
  EXPECT_EQ(untracked.body["bku_status"], "yok");
  const std::string first_id = first.body["id"];
  const std::string first_no = first.body["no"];
  const std::string second_no = second.body["no"];
  EXPECT_EQ(queue(), (std::vector<std::string>{second_no, first_no}));

  expect_refusal(api->post("/api/docs/" + first_id + "/regulatory", json::object(), cashier), 403,
                 "Bu işlem için yetkiniz yok: Bakanlık bildirimleri (BKÜ / GTS)", "yetki");
  expect_refusal(api->post("/api/docs/yok/regulatory", json::object(), owner), 404,
                 "Belge bulunamadı", "bulunamadi");
  // With only a ref given, the kind defaults to bku and the status to bildirildi.
  const auto marked =
      api->post("/api/docs/" + first_id + "/regulatory", {{"ref", "BKU-77"}}, owner);
  ASSERT_EQ(marked.status, 200) << marked.body;
  EXPECT_EQ(marked.body["bku_status"], "bildirildi");
  EXPECT_EQ(marked.body["bku_ref"], "BKU-77");
  EXPECT_FALSE(marked.body.contains("lines"));
  EXPECT_EQ(queue(), std::vector<std::string>{second_no});
  EXPECT_EQ(queue("bildirildi"), std::vector<std::string>{first_no});
  // "hepsi" lists reported and waiting sales together; the bread sale is missing because it needs
  // no report.
  EXPECT_EQ(queue("hepsi"), (std::vector<std::string>{second_no, first_no}));

  const auto gts = api->post("/api/docs/" + std::string(second.body["id"]) + "/regulatory",
                             {{"kind", "gts"}, {"status", "elle_girildi"}}, owner);
  ASSERT_EQ(gts.status, 200) << gts.body;
  EXPECT_EQ(gts.body["gts_status"], "elle_girildi");
  EXPECT_EQ(gts.body["gts_ref"], "");
  EXPECT_EQ(queue(), std::vector<std::string>{});
  EXPECT_EQ(queue("elle_girildi"), std::vector<std::string>{second_no});

  db::Session session = db::SessionLocal();
  const auto audit = session.query(models::audit_log())
                         .where("entity_id", first_id)
                         .where("action", "bku_bildirim")
                         .all();
  // Just one row: the cashier's refused attempt on the same document left no audit entry.
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0]->text("detail"), first_no + " bildirildi BKU-77");
}

// A cancellation has to be reported as well, so the sale returns to the default queue through
// iptal_bekliyor, while "hepsi" leaves cancelled documents out.
TEST_P(Regulatory, ACancelledReportedSaleWaitsAgainButLeavesTheFullList) {
  const auto sale = sell_of(*pesticide, json::object());
  const std::string id = sale.body["id"];
  const std::string no = sale.body["no"];
  ASSERT_EQ(api->post("/api/docs/" + id + "/regulatory", json::object(), owner).status, 200);
  {
    // A cancellation as the documents' cancel operation leaves it.
    db::Session session = db::SessionLocal();
    db::RowPtr doc = session.get(models::documents(), id);
    doc->set("status", "iptal");
    doc->set("bku_status", "iptal_bekliyor");
    // Without the commit, the requests below would still see the sale as reported.
    session.commit();
  }
  EXPECT_EQ(queue(), std::vector<std::string>{no});
  EXPECT_EQ(queue("hepsi"), std::vector<std::string>{});
}

// The queue must return the full document, equal field by field to the sale's reply. The sale is
// 50000 + 90000 = 140000, split 40000, 60000 and 40000.
TEST_P(Regulatory, TheQueueShowsASaleExactlyAsItsReplyDid) {
  const db::RowPtr farmer = party("Veli");
  const auto sale = sell({{"lines",
                           {{{"product_id", pesticide->id()}, {"qty", 1}},
                            {{"product_id", fertiliser->id()}, {"qty", 1}}}},
                          {"party_id", farmer->id()},
                          {"payments",
                           {{{"method", "kart"}, {"amount", 40000}},
                            {{"method", "nakit"}, {"amount", 60000}},
                            {{"method", "veresiye"}, {"amount", 40000}}}},
                          {"installments", 2}});
  ASSERT_EQ(sale.status, 200) << sale.body;
  // The veresiye part is not a payment: it becomes the party's balance of 40000, spread over two
  // instalments.
  EXPECT_EQ(sale.body["payments"].size(), 2u);
  EXPECT_EQ(sale.body["installments"].size(), 2u);
  EXPECT_EQ(sale.body["party_balance"], 40000);
  for (const std::string* token : {&owner, &cashier}) {
    const auto queued = api->get("/api/regulatory", *token);
    ASSERT_EQ(queued.status, 200);
    ASSERT_EQ(queued.body.size(), 1u);
    json expected = sale.body;
    // The cashier may not see costs, so the same document is expected with null in both lines;
    // everything else must match.
    if (token == &cashier) expected["lines"][0]["cost"] = expected["lines"][1]["cost"] = nullptr;
    EXPECT_EQ(queued.body[0], expected);
  }
}

MARKET_BOTH_DATABASES(Regulatory);

}  // namespace
}  // namespace market::api
