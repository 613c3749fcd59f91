/*
 * Drives stock counts through the HTTP API, from opening one to applying it, and checks both the
 * replies and the movements left in the database. A test receives goods, opens a count, saves
 * counted lines under its id and applies it; applying books the gap between counted and expected
 * stock as movements and closes the count to later saves. Requests give quantities in units, as
 * numbers or text, while replies and stored rows hold thousandths, so 5 counted reads back as
 * 5000. The suite runs on SQLite and on PostgreSQL.
 */
#include <algorithm>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "tests/api/trade/till_fixture.hpp"
#include "tests/support/rows.hpp"

namespace market::api {
namespace {

using nlohmann::json;
namespace models = db::models;

class StockCounts : public test::TillTest {
 protected:
  // An empty body opens the count in the fixture's own warehouse. The status is checked with
  // EXPECT because GoogleTest's ASSERT macros need a function returning void, so after a failed
  // start the test runs on with whatever body came back.
  json start(const json& body = json::object()) {
    const auto reply = api->post("/api/stock/counts", body, owner);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.body;
  }
  test::ApiReply save(const std::string& cid, const json& body, const std::string& token) {
    return api->post("/api/stock/counts/" + cid, body, token);
  }
  test::ApiReply apply(const std::string& cid, const json& body = json::object()) {
    return api->post("/api/stock/counts/" + cid + "/apply", body, owner);
  }
  // The product id the till's scanner finds for `code`.
  std::string scanned(const std::string& code) {
    const auto reply = api->get("/api/scan?code=" + code, owner);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.body["product"]["id"];
  }
  json lots(const std::string& code) {
    return api->get("/api/scan?code=" + code, owner).body["product"]["lots"];
  }
  // Finds the movements booked under the count's id and cuts each down to the fields a test can
  // predict, so that whole arrays can be compared at once.
  json count_moves(const std::string& cid) {
    json out = rows_of(models::stock_moves(), cid);
    for (json& move : out) {
      move = {{"product_id", move["product_id"]},
              {"qty", move["qty"]},
              {"lot", move["lot"]},
              {"skt", move["skt"]},
              {"kind", move["kind"]},
              {"note", move["note"]}};
    }
    return out;
  }
};

// The amount is a json value so that a test can send a number, numeric text such as "18", or text
// that is no number at all.
json line(const std::string& product_id, const std::string& lot, json counted) {
  return {{"product_id", product_id}, {"lot", lot}, {"counted", std::move(counted)}};
}

// Builds the merged row a reply should show for one product and lot. Both amounts are in
// thousandths, and diff is negative for a shortage: 8000 counted against 10000 expected gives
// -2000.
json row(const std::string& product_id, const std::string& lot, const std::string& name,
         std::int64_t counted, std::int64_t expected) {
  return {{"product_id", product_id},
          {"lot", lot},
          {"counted", counted},
          {"name", name},
          {"unit", "adet"},
          {"expected", expected},
          {"diff", counted - expected}};
}

// Lot A of the drug and the seed are each 2000 short while lot B matches, so exactly two movements
// are due and lot B must get none.
TEST_P(StockCounts,
       AScannedCountAddsUpRepeatsBooksAShortLotUnderItsExpiryAndSalesSeeOnlyWhatIsLeft) {
  const db::RowPtr drug = product("Fungisit", 25000, {{"barcode", "8690000000011"}});
  const db::RowPtr seed = product("Tohum", 4000, {{"barcode", "8690000000028"}});
  receive(*drug, 10000, "A", "2026-12-01");
  receive(*drug, 5000, "B", "2027-06-01");
  receive(*seed, 20000);

  const json count = start({{"note", "Kasım sayımı"}});
  EXPECT_EQ(count["status"], "acik");
  EXPECT_EQ(count["warehouse_id"], warehouse);
  EXPECT_EQ(count["date"], "2026-11-08T10:00:00");
  EXPECT_EQ(count["lines"], json::array());
  const std::string cid = count["id"];

  const std::string drug_id = scanned("8690000000011");
  const std::string seed_id = scanned("8690000000028");
  // Repeats add up per product and lot: A gets 5 + 3 = 8, and B gets 2 + 3 = 5 because the blanks
  // around " B " are trimmed and "3" is read as a number. The raw lines stay as five entries,
  // while rows merges them into three, in the order each pair first appeared.
  const auto saved = save(cid,
                          {{"lines",
                            {line(drug_id, "A", 5), line(seed_id, "", "18"), line(drug_id, "A", 3),
                             line(drug_id, " B ", 2), line(drug_id, "B", "3")}}},
                          owner);
  ASSERT_EQ(saved.status, 200) << saved.body;
  EXPECT_EQ(saved.body["note"], "Kasım sayımı");
  EXPECT_EQ(saved.body["lines"].size(), 5u);
  EXPECT_EQ(saved.body["rows"], json({row(drug_id, "A", "Fungisit", 8000, 10000),
                                      row(seed_id, "", "Tohum", 18000, 20000),
                                      row(drug_id, "B", "Fungisit", 5000, 5000)}));

  const auto applied = apply(cid);
  ASSERT_EQ(applied.status, 200) << applied.body;
  EXPECT_EQ(applied.body["status"], "uygulandi");
  // Expected is now the corrected stock, 10000 - 2000 = 8000 for lot A, so the differences have
  // dropped to zero.
  EXPECT_EQ(applied.body["rows"], json({row(drug_id, "A", "Fungisit", 8000, 8000),
                                        row(seed_id, "", "Tohum", 18000, 18000),
                                        row(drug_id, "B", "Fungisit", 5000, 5000)}));
  // The expiry of lot A was not sent with the count; it is the one given when the lot was
  // received.
  EXPECT_EQ(count_moves(cid), json({{{"product_id", drug_id},
                                     {"qty", -2000},
                                     {"lot", "A"},
                                     {"skt", "2026-12-01"},
                                     {"kind", "sayim"},
                                     {"note", "Sayım farkı"}},
                                    {{"product_id", seed_id},
                                     {"qty", -2000},
                                     {"lot", ""},
                                     {"skt", ""},
                                     {"kind", "sayim"},
                                     {"note", "Sayım farkı"}}}));
  EXPECT_EQ(lots("8690000000011"), json({{{"lot", "A"}, {"skt", "2026-12-01"}, {"qty", 8000}},
                                         {{"lot", "B"}, {"skt", "2027-06-01"}, {"qty", 5000}}}));
  const auto listed = api->get("/api/stock/counts", owner);
  ASSERT_EQ(listed.body.size(), 1u);
  // This counts the raw lines, not the three merged rows.
  EXPECT_EQ(listed.body[0]["line_count"], 5);
  EXPECT_EQ(listed.body[0]["status"], "uygulandi");

  // Ten units exceed the 8000 left in A, so the sale empties A, which expires first, and takes
  // 2000 from B. Had the shortage not been booked, A would have covered all 10000.
  const auto sale = sell({{"lines", {{{"product_id", drug_id}, {"qty", 10}}}}});
  ASSERT_EQ(sale.status, 200) << sale.body;
  EXPECT_EQ(sale.body["lines"][0]["lot"], "A,B");
  const json sold = rows_of(models::stock_moves(), sale.body["id"]);
  ASSERT_EQ(sold.size(), 2u);
  EXPECT_EQ(sold[0]["qty"], -8000);
  EXPECT_EQ(sold[1]["qty"], -2000);
}

TEST_P(StockCounts, AnAppliedCountIsNeitherAppliedNorSavedAgain) {
  const db::RowPtr seed = product("Tohum", 4000);
  receive(*seed, 20000);
  const std::string cid = start()["id"];
  ASSERT_EQ(save(cid, {{"lines", {line(seed->id(), "", 15)}}}, owner).status, 200);
  ASSERT_EQ(apply(cid).status, 200);

  expect_refusal(apply(cid), 400, "Sayım zaten uygulanmış", "hata");
  expect_refusal(save(cid, {{"lines", {line(seed->id(), "", 1)}}}, owner), 400, "Sayım kapatılmış",
                 "hata");
  // The stock and the counted row keep the 15000 of the first apply; the refused save would have
  // turned the row into 1000.
  EXPECT_EQ(stock(*seed), 15000);
  EXPECT_EQ(api->get("/api/stock/counts/" + cid, owner).body["rows"][0]["counted"], 15000);
}

// Checking that a count is open and closing it must act as one step on the server. Otherwise two
// requests could both find it open and each book the -8000.
TEST_P(StockCounts, TwoAppliesAtOnceBookTheDifferencesOnce) {
  const db::RowPtr seed = product("Tohum", 4000);
  receive(*seed, 20000);
  const std::string cid = start()["id"];
  ASSERT_EQ(save(cid, {{"lines", {line(seed->id(), "", 12)}}}, owner).status, 200);

  constexpr int RACERS = 8;
  std::vector<int> statuses(RACERS);
  std::vector<std::thread> racers;
  for (int i = 0; i < RACERS; ++i) {
    // The index is copied because the loop changes it while threads run; the other captures are
    // references, which stay valid because the threads are joined before the test ends. Each
    // thread writes its own element of a vector sized beforehand, so no lock is needed.
    racers.emplace_back([&, i] {
      test::ApiClient client(server->client());
      statuses[i] =
          client.post("/api/stock/counts/" + cid + "/apply", json::object(), owner).status;
    });
  }
  for (std::thread& racer : racers) racer.join();

  // Which racer wins is not fixed, so the statuses are counted instead of compared by position.
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 1);
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 400), RACERS - 1);
  EXPECT_EQ(rows_of(models::stock_moves(), cid).size(), 1u);
  EXPECT_EQ(stock(*seed), 12000);
}

// Lots that no line mentions are brought to zero. Drug lot A is counted exactly and gives no
// movement, the hose is counted 1000 short, and the other four lots are missing.
TEST_P(StockCounts, ZeroMissingWritesOffEveryUncountedProductAndLotUnderItsOwnExpiry) {
  const db::RowPtr drug = product("Fungisit", 25000, {{"barcode", "8690000000011"}});
  const db::RowPtr seed = product("Tohum", 4000, {{"barcode", "8690000000028"}});
  const db::RowPtr bag = product("Çuval", 500);
  const db::RowPtr hose = product("Hortum", 900);
  receive(*drug, 4000, "A", "2026-12-01");
  receive(*drug, 1000, "C", "2027-01-01");
  receive(*seed, 3000, "P", "2027-02-01");
  receive(*seed, 2000, "Q", "");
  // Stock below zero is cleared too, which takes a movement of +4000 instead of a write-off.
  receive(*bag, -4000);
  receive(*hose, 7000);
  const std::string cid = start()["id"];
  ASSERT_EQ(
      save(cid, {{"lines", {line(drug->id(), "A", 4), line(hose->id(), "", 6)}}}, owner).status,
      200);

  const auto applied = apply(cid, {{"zero_missing", true}});
  ASSERT_EQ(applied.status, 200) << applied.body;
  // The reply still lists only the two counted lines; the missing lots show up as movements alone.
  EXPECT_EQ(applied.body["rows"].size(), 2u);
  json booked = count_moves(cid);
  for (json& move : booked) move.erase("kind");
  const auto missing = [](const db::Row& p, std::int64_t qty, const char* lot, const char* skt) {
    return json{{"product_id", p.id()},
                {"qty", qty},
                {"lot", lot},
                {"skt", skt},
                {"note", "Sayımda bulunamadı"}};
  };
  json expected = {{{"product_id", hose->id()},
                    {"qty", -1000},
                    {"lot", ""},
                    {"skt", ""},
                    {"note", "Sayım farkı"}},
                   missing(*drug, -1000, "C", "2027-01-01"),
                   missing(*seed, -3000, "P", "2027-02-01"),
                   missing(*seed, -2000, "Q", ""),
                   missing(*bag, 4000, "", "")};
  // Both arrays are sorted by product id and then lot, so the test does not depend on the order of
  // booking. Reading a const json by key requires the key to be there, as it is in these entries.
  const auto by_product_and_lot = [](const json& a, const json& b) {
    return std::tie(a["product_id"], a["lot"]) < std::tie(b["product_id"], b["lot"]);
  };
  std::sort(booked.begin(), booked.end(), by_product_and_lot);
  std::sort(expected.begin(), expected.end(), by_product_and_lot);
  EXPECT_EQ(booked, expected);
  EXPECT_EQ(stock(*seed), 0);
  EXPECT_EQ(stock(*bag), 0);
  EXPECT_EQ(stock(*drug), 4000);
  EXPECT_EQ(lots("8690000000028"), json::array());
}

// The other branch's warehouse, stock and open count are written straight to the database, because
// the API refuses to open a count there for this user.
TEST_P(StockCounts, AnotherBranchsWarehouseAndItsCountsAreRefusedAndNothingIsStored) {
  const db::RowPtr other = add(models::branches(), {{"name", "İkinci Şube"}});
  const db::RowPtr far =
      add(models::warehouses(), {{"name", "Uzak Depo"}, {"branch_id", other->id()}});
  const db::RowPtr seed = product("Tohum", 4000);
  add(models::stock_moves(), test::receipt_fields(seed->id(), far->id(), 9000, "", ""));
  const db::RowPtr theirs = add(models::stock_counts(), {{"warehouse_id", far->id()},
                                                         {"date", "2026-11-08T09:00:00"},
                                                         {"branch_id", other->id()},
                                                         {"lines", {line(seed->id(), "", 1000)}}});

  const auto started = api->post("/api/stock/counts", {{"warehouse_id", far->id()}}, owner);
  expect_refusal(started, 404, "Depo bulunamadı", "bulunamadi");
  // An id that does not exist gets the same answer as another branch's warehouse, so the reply
  // does not tell the two apart.
  expect_refusal(api->post("/api/stock/counts", {{"warehouse_id", "yok"}}, owner), 404,
                 "Depo bulunamadı", "bulunamadi");
  expect_refusal(save(theirs->id(), {{"lines", json::array()}}, owner), 404, "Depo bulunamadı",
                 "bulunamadi");
  expect_refusal(apply(theirs->id()), 404, "Depo bulunamadı", "bulunamadi");
  expect_refusal(api->get("/api/stock/counts/" + theirs->id(), owner), 404, "Depo bulunamadı",
                 "bulunamadi");
  expect_refusal(apply("yok"), 404, "Sayım bulunamadı", "bulunamadi");

  // The one count is the row added above, so neither refused start left anything behind.
  EXPECT_EQ(count(models::stock_counts()), 1);
  EXPECT_EQ(stock(*seed), 9000);
  db::Session session = db::SessionLocal();
  EXPECT_EQ(session.get(models::stock_counts(), theirs->id())->text("status"), "acik");
}

TEST_P(StockCounts, AUserWithoutStockManagementCanReadCountsButNotWriteThem) {
  const db::RowPtr seed = product("Tohum", 4000);
  receive(*seed, 20000);
  const std::string cid = start()["id"];
  const std::string refused = "Bu işlem için yetkiniz yok: Stok giriş, sayım, transfer, fire";

  expect_refusal(api->post("/api/stock/counts", json::object(), cashier), 403, refused, "yetki");
  expect_refusal(save(cid, {{"lines", {line(seed->id(), "", 1)}}}, cashier), 403, refused, "yetki");
  expect_refusal(api->post("/api/stock/counts/" + cid + "/apply", json::object(), cashier), 403,
                 refused, "yetki");
  // The owner has the permission, so this refusal comes from the amount, which is text that cannot
  // be read as a number.
  expect_refusal(save(cid, {{"lines", {line(seed->id(), "", "bir")}}}, owner), 400,
                 "Sayılan miktar geçerli bir sayı değil", "hata");

  EXPECT_EQ(count(models::stock_counts()), 1);
  const auto seen = api->get("/api/stock/counts/" + cid, cashier);
  ASSERT_EQ(seen.status, 200) << seen.body;
  EXPECT_EQ(seen.body["status"], "acik");
  // Empty rows show that neither the cashier's line nor the owner's unreadable one was stored.
  EXPECT_EQ(seen.body["rows"], json::array());
  EXPECT_EQ(api->get("/api/stock/counts", cashier).body.size(), 1u);
  EXPECT_EQ(stock(*seed), 20000);
}

INSTANTIATE_TEST_SUITE_P(Databases, StockCounts,
                         ::testing::Values(test::Backend::sqlite, test::Backend::postgres),
                         test::backend_name);

}  // namespace
}  // namespace market::api
