/*
 * Tests stock adjustments, transfers between warehouses and the movements list through the HTTP
 * API. Tests set up products and stock, send a request, then compare the reply with the movements,
 * lots, documents and audit rows read back through fresh database sessions. Requests give
 * quantities in units and the database keeps signed thousandths, so wastage of 2 is stored as
 * -2000. The transfer fixture builds on the one for adjustments and adds a second warehouse and a
 * product with three lots. Refusals are checked twice, by their status and message and by row
 * counts that must not have moved.
 */
#include <gtest/gtest.h>

#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "market/services/common/context.hpp"
#include "market/services/common/movement_sums.hpp"
#include "tests/api/trade/till_fixture.hpp"

namespace market::api {
namespace {

using nlohmann::json;
namespace models = db::models;

// Three users matter here: the owner, the plain cashier who lacks the stock permission, and
// keeper, who has the cashier role plus that one permission. The short forms of adjust and
// transfer act as the owner.
class StockOperations : public test::TillTest {
 protected:
  // The base setup has to come first, since signing in needs the server and data it prepares.
  void SetUp() override {
    TillTest::SetUp();
    keeper = sign_in("Deniz", "cashier", {"stock.manage"});
  }

  test::ApiReply adjust(const json& body, const std::string& token) {
    return api->post("/api/stock/adjust", body, token);
  }
  test::ApiReply adjust(const json& body) { return adjust(body, owner); }
  test::ApiReply transfer(const json& body, const std::string& token) {
    return api->post("/api/stock/transfer", body, token);
  }
  test::ApiReply transfer(const json& body) { return transfer(body, owner); }
  test::ApiReply moves(const std::string& query, const std::string& token) {
    return api->get("/api/stock/moves" + query, token);
  }

  std::string second_warehouse(const std::string& name = "Arka depo") {
    return add(models::warehouses(), {{"name", name}})->id();
  }

  // Asks the service directly instead of going through the API, so a test sees the lots of one
  // chosen warehouse, including expired ones and a negative remainder that belongs to no lot.
  std::vector<services::Lot> lots(const db::Row& product, const std::string& warehouse_id) {
    db::Session session = db::SessionLocal();
    services::Ctx ctx{session, org, branch, std::nullopt, "", "owner", {}};
    return services::lots_of(ctx, product.id(), warehouse_id);
  }

  // Opens a new session so that the row comes from what the server committed. The returned row is
  // used after that session has ended.
  db::RowPtr stored(const db::Table& table, const std::string& id) {
    db::Session session = db::SessionLocal();
    return session.get(table, id);
  }

  // Ordering by seq puts the movement booked last at the end, which is why tests can take back()
  // straight after a request. No branch or warehouse filter applies, so both sides of a transfer
  // are included.
  json all_moves(const db::Row& product) {
    db::Session session = db::SessionLocal();
    json out = json::array();
    for (const auto& row : session.query(models::stock_moves())
                               .where("product_id", product.id())
                               .order_by("seq")
                               .all()) {
      out.push_back(row->to_json());
    }
    return out;
  }

  std::string keeper;  // a cashier who may manage stock
};

// Keys in extra are added to the two basic ones and replace them if they have the same name.
json adjust_body(const db::Row& product, json qty, const json& extra = json::object()) {
  json out = {{"product_id", product.id()}, {"qty", std::move(qty)}};
  out.update(extra);
  return out;
}

// The steps build on each other: each expected stock is the one before plus the booked amount, so
// their order cannot change without new numbers.
TEST_P(StockOperations, EachKindBooksItsSignAndTheReplyShowsTheStockAfterwards) {
  const db::RowPtr seed = product("Tohum", 5000, {{"buy_price", 900}, {"track_lot", true}});
  struct Step {
    json body;
    std::int64_t booked, stock_after, unit_cost;
  };
  // The kind decides the sign: an opening of -5 is booked as 5000, and wastage of 2 as -2000.
  // Without a kind the step is a correction, which keeps the sign sent, so "-1,5" with a decimal
  // comma becomes -1500. A step without a unit cost takes the product's buy price, which the first
  // opening raised from 900 to 1200.
  const Step steps[] = {
      {{{"kind", "acilis"},
        {"qty", -5},
        {"unit_cost", 1200},
        {"lot", " A "},
        {"skt", " 2027-01-01 "}},
       5000,
       5000,
       1200},
      {{{"kind", "acilis"}, {"qty", 3}, {"lot", "B"}, {"skt", "2027-03-01"}}, 3000, 8000, 1200},
      {{{"qty", "-1,5"}, {"lot", "A"}, {"skt", "2027-01-01"}}, -1500, 6500, 1200},
      {{{"kind", "duzeltme"}, {"qty", 2}, {"unit_cost", 1000}}, 2000, 8500, 1000},
      {{{"kind", "fire"}, {"qty", 2}, {"note", "kırık paket"}}, -2000, 6500, 1200},
      {{{"kind", "imha"}, {"qty", -1}, {"note", "ıslandı"}, {"serials", {"S1"}}},
       -1000,
       5500,
       1200},
  };
  for (const Step& step : steps) {
    json body = step.body;
    body["product_id"] = seed->id();
    const auto reply = adjust(body, keeper);
    ASSERT_EQ(reply.status, 200) << reply.body << " " << step.body;
    EXPECT_EQ(reply.body, json({{"ok", true}, {"stock", step.stock_after}})) << step.body;
    EXPECT_EQ(all_moves(*seed).back()["qty"], step.booked) << step.body;
    EXPECT_EQ(all_moves(*seed).back()["unit_cost"], step.unit_cost) << step.body;
  }
  // These indexes follow the steps above. The first shows lot and expiry stored without the blanks
  // they were sent with, and the third shows the kind used when none is given.
  const json booked = all_moves(*seed);
  EXPECT_EQ(booked[0]["kind"], "acilis");
  EXPECT_EQ(booked[0]["lot"], "A");
  EXPECT_EQ(booked[0]["skt"], "2027-01-01");
  EXPECT_EQ(booked[0]["warehouse_id"], warehouse);
  EXPECT_EQ(booked[0]["date"], "2026-11-08T10:00:00");
  EXPECT_EQ(booked[0]["user_name"], "Deniz");
  EXPECT_EQ(booked[2]["kind"], "duzeltme");
  EXPECT_EQ(booked[4]["kind"], "fire");
  EXPECT_EQ(booked[4]["note"], "kırık paket");
  // Wastage of an ordinary product creates no document, unlike that of a product tracked as bku.
  EXPECT_TRUE(booked[4]["doc_id"].is_null());
  EXPECT_EQ(booked[5]["kind"], "imha");
  EXPECT_EQ(booked[5]["serials"], json({"S1"}));
  // The correction booked at a cost of 1000 left the price alone; only the opening with a cost
  // changed it.
  EXPECT_EQ(stored(models::products(), seed->id())->integer("buy_price"), 1200);
  // Lot A holds 5000 - 1500 = 3500. The last three steps named no lot, so they meet in the
  // nameless one: 2000 - 2000 - 1000 = -1000. Together the lots give the 5500 of the last reply.
  EXPECT_EQ(lots(*seed, warehouse),
            (std::vector<services::Lot>{
                {"A", "2027-01-01", 3500}, {"B", "2027-03-01", 3000}, {"", "", -1000}}));

  db::Session session = db::SessionLocal();
  const auto audit = session.query(models::audit_log())
                         .where("org_id", org)
                         .where("action", "stok_duzeltme")
                         .order_by("seq")
                         .all();
  // Just the two corrections are logged under this action. The first is the -1.5 step, and the
  // space at the end of its detail is part of the expected text.
  ASSERT_EQ(audit.size(), 2u);
  EXPECT_EQ(audit[0]->text("entity"), "products");
  EXPECT_EQ(audit[0]->text("detail"), "Tohum -1.5 adet ");
}

TEST_P(StockOperations, AnAdjustmentIsRefusedInTheOrderOfItsChecksAndStoresNothing) {
  const db::RowPtr seed = product("Tohum", 5000);
  const std::string foreign =
      add(models::warehouses(), {{"name", "Öteki şube"}, {"branch_id", "another-branch"}})->id();
  struct Case {
    const char* name;
    json body;
    std::string token;
    int status;
    std::string detail, code;
  };
  // Each case breaks one rule and keeps the rest valid, so the message can be tied to that rule. A
  // note of blanks counts as no note, and the text "0" counts as no quantity.
  const Case cases[] = {
      {"no permission", adjust_body(*seed, 1), cashier, 403,
       "Bu işlem için yetkiniz yok: Stok giriş, sayım, transfer, fire", "yetki"},
      {"unknown product",
       {{"product_id", "nope"}, {"qty", 1}},
       keeper,
       404,
       "Ürün bulunamadı",
       "bulunamadi"},
      {"unknown warehouse", adjust_body(*seed, 1, {{"warehouse_id", "nope"}}), keeper, 404,
       "Depo bulunamadı", "bulunamadi"},
      {"another branch's warehouse", adjust_body(*seed, 1, {{"warehouse_id", foreign}}), keeper,
       404, "Depo bulunamadı", "bulunamadi"},
      {"unknown kind", adjust_body(*seed, 1, {{"kind", "satis"}}), keeper, 400,
       "Geçersiz hareket türü", "hata"},
      {"wastage without a note", adjust_body(*seed, 1, {{"kind", "fire"}, {"note", "  "}}), keeper,
       400, "Fire / imha için açıklama yazın", "hata"},
      {"no quantity", adjust_body(*seed, "0"), keeper, 400, "Miktar girin", "hata"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_refusal(adjust(c.body, c.token), c.status, c.detail, c.code);
  }
  // No goods were received in this test, so a single row in either table would come from a refused
  // request.
  EXPECT_EQ(count(models::stock_moves()), 0);
  EXPECT_EQ(count(models::audit_log()), 0);
}

// Wasting a product tracked as bku also creates a document that joins the regulatory queue.
// Cancelling the document must give the stock back and end the wait for reporting.
TEST_P(StockOperations,
       WastageOfAPlantProtectionProductWaitsForReportingUntilItsDocumentIsCancelled) {
  const db::RowPtr drug = product("Fungisit", 25000, {{"takip", "bku"}, {"buy_price", 15000}});
  receive(*drug, 10000);
  const auto reply = adjust(adjust_body(*drug, 2, {{"kind", "fire"}, {"note", "Yırtık kutu"}}));
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body["stock"], 8000);

  // The movement points to its document, and the document's number is made from the first eight
  // characters of the movement's id, so the two can be matched either way.
  const json move = all_moves(*drug).back();
  ASSERT_TRUE(move["doc_id"].is_string());
  const db::RowPtr doc = stored(models::documents(), move["doc_id"]);
  EXPECT_EQ(doc->text("doc_type"), "deaktivasyon");
  EXPECT_EQ(doc->text("no"), "D-" + move["id"].get<std::string>().substr(0, 8));
  EXPECT_EQ(doc->text("date"), "2026-11-08T10:00:00");
  EXPECT_EQ(doc->text("warehouse_id"), warehouse);
  EXPECT_EQ(doc->text("user_name"), "Ayşe");
  EXPECT_EQ(doc->text("note"), "Yırtık kutu");
  EXPECT_EQ(doc->text("bku_status"), "bekliyor");
  EXPECT_EQ(doc->text("party_name"), "FIRE");
  const auto queue = api->get("/api/regulatory", owner);
  ASSERT_EQ(queue.status, 200) << queue.body;
  ASSERT_EQ(queue.body.size(), 1u);
  EXPECT_EQ(queue.body[0]["id"], doc->id());

  const auto cancel =
      api->post("/api/docs/" + doc->id() + "/cancel", {{"reason", "Yanlış"}}, owner);
  ASSERT_EQ(cancel.status, 200) << cancel.body;
  // Cancelling returns the wasted 2000 to the 8000 that were left.
  EXPECT_EQ(stock(*drug), 10000);
  EXPECT_EQ(stored(models::documents(), doc->id())->text("bku_status"), "yok");

  // Destruction takes the same path as wastage, and only the party name on the document tells them
  // apart.
  const auto destroyed =
      adjust(adjust_body(*drug, 1, {{"kind", "imha"}, {"note", "Süresi geçti"}}));
  ASSERT_EQ(destroyed.status, 200) << destroyed.body;
  EXPECT_EQ(stored(models::documents(), all_moves(*drug).back()["doc_id"])->text("party_name"),
            "IMHA");
}

class StockTransfers : public StockOperations {
 protected:
  // The receipts are the first three movements of every transfer test, in this order, and the
  // tests count on it. Against the test date of 2026-11-08 the first lot is past its expiry, so
  // 7000 of the 9000 in stock are unexpired.
  void SetUp() override {
    StockOperations::SetUp();
    target = second_warehouse();
    seed = product("Tohum", 5000, {{"buy_price", 700}, {"track_lot", true}});
    receive(*seed, 2000, "OLD", "2026-10-01");  // expired
    receive(*seed, 3000, "X", "2026-12-01");
    receive(*seed, 4000, "Y", "2027-02-01");
  }

  json transfer_of(json lines) {
    return {{"from_id", warehouse}, {"to_id", target}, {"lines", std::move(lines)}};
  }

  std::string target;
  db::RowPtr seed;
};

// Five units take all 3000 of X, which expires first among the usable lots, and 2000 of Y. The
// expired lot is passed over although its date is earlier.
TEST_P(StockTransfers, AQuantityBeyondTheFirstLotIsSpreadOverTheUnexpiredLotsByExpiry) {
  const auto reply = transfer(transfer_of({{{"product_id", seed->id()}, {"qty", 5}}}), keeper);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body, json({{"ok", true}}));
  EXPECT_EQ(lots(*seed, warehouse),
            (std::vector<services::Lot>{{"OLD", "2026-10-01", 2000}, {"Y", "2027-02-01", 2000}}));
  EXPECT_EQ(lots(*seed, target),
            (std::vector<services::Lot>{{"X", "2026-12-01", 3000}, {"Y", "2027-02-01", 2000}}));
  // Each lot moved needs one movement out and one in, so two lots add four rows to the three
  // receipts. The transfer's rows therefore start at index 3 and share one document id.
  const json moved = all_moves(*seed);
  ASSERT_EQ(moved.size(), 7u);
  const std::string transfer_id = moved[3]["doc_id"];
  for (std::size_t i = 3; i < moved.size(); ++i) {
    EXPECT_EQ(moved[i]["kind"], "transfer");
    EXPECT_EQ(moved[i]["doc_id"], transfer_id);
    EXPECT_EQ(moved[i]["unit_cost"], 700);
    EXPECT_EQ(moved[i]["note"], "Ana depo → Arka depo");
    EXPECT_EQ(moved[i]["branch_id"], branch);
  }
  // The two lots still give a single audit entry for the whole transfer, filed under the source
  // warehouse.
  db::Session session = db::SessionLocal();
  const auto audit = session.query(models::audit_log()).where("action", "transfer").all();
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0]->text("entity"), "warehouses");
  EXPECT_EQ(audit[0]->text("entity_id"), warehouse);
  EXPECT_EQ(audit[0]->text("detail"), "Ana depo → Arka depo");
}

// Expiry only keeps a lot out of the automatic choice; a line that names the lot can still move
// it. All 2000 leave, so the lot disappears from the source.
TEST_P(StockTransfers, ANamedExpiredLotMovesWithItsExpiry) {
  const auto reply = transfer(transfer_of(
      {{{"product_id", seed->id()}, {"qty", 2}, {"lot", "OLD"}, {"skt", "2026-10-01"}}}));
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(lots(*seed, warehouse),
            (std::vector<services::Lot>{{"X", "2026-12-01", 3000}, {"Y", "2027-02-01", 4000}}));
  EXPECT_EQ(lots(*seed, target), (std::vector<services::Lot>{{"OLD", "2026-10-01", 2000}}));
}

TEST_P(StockTransfers,
       WhatTheUnexpiredLotsCannotCoverMovesWithoutALotOnlyWhereStockMayGoBelowZero) {
  // Eight units are within the 9000 held in total but 1000 more than the 7000 unexpired. The
  // expired lot is not used to fill the gap, so the transfer is refused.
  const json body = transfer_of({{{"product_id", seed->id()}, {"qty", 8}}});
  expect_refusal(transfer(body), 400, "Tohum: kaynak depoda yeterli stok yok", "hata");
  EXPECT_EQ(count(models::stock_moves()), 3);

  // With this setting on, the same request goes through and the uncovered 1000 move without a lot,
  // leaving -1000 at the source and 1000 at the target.
  set_branch_settings({{"eksi_stok", true}});
  const auto reply = transfer(body);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(lots(*seed, warehouse),
            (std::vector<services::Lot>{{"OLD", "2026-10-01", 2000}, {"", "", -1000}}));
  EXPECT_EQ(lots(*seed, target),
            (std::vector<services::Lot>{
                {"X", "2026-12-01", 3000}, {"Y", "2027-02-01", 4000}, {"", "", 1000}}));
  // The setting does not lift every limit. The source now holds 2000 - 1000 = 1000 in all, and
  // asking for 2000 is refused even though it is still on.
  expect_refusal(transfer(transfer_of({{{"product_id", seed->id()}, {"qty", 2}}})), 400,
                 "Tohum: kaynak depoda yeterli stok yok", "hata");
}

// Lines are stored together or not at all, so a bad line must also undo the good ones before it.
TEST_P(StockTransfers, ARefusedTransferStoresNoneOfItsLines) {
  const db::RowPtr other = product("Gübre", 9000);
  receive(*other, 1000);
  const json ok_line = {{"product_id", seed->id()}, {"qty", 1}};
  const std::string foreign =
      add(models::warehouses(), {{"name", "Öteki şube"}, {"branch_id", "another-branch"}})->id();
  struct Case {
    const char* name;
    json body;
    std::string token;
    int status;
    std::string detail, code;
  };
  // The first cases fail on the permission or the warehouses. The last two put two good lines
  // ahead of a bad third: an unknown product, then 1500 of a product with just 1000 in stock.
  const Case cases[] = {
      {"no permission", transfer_of({ok_line}), cashier, 403,
       "Bu işlem için yetkiniz yok: Stok giriş, sayım, transfer, fire", "yetki"},
      {"unknown source",
       {{"from_id", "nope"}, {"to_id", target}, {"lines", {ok_line}}},
       keeper,
       404,
       "Kaynak depo bulunamadı",
       "bulunamadi"},
      {"unknown target",
       {{"from_id", warehouse}, {"to_id", "nope"}, {"lines", {ok_line}}},
       keeper,
       404,
       "Hedef depo bulunamadı",
       "bulunamadi"},
      {"another branch's source",
       {{"from_id", foreign}, {"to_id", target}, {"lines", {ok_line}}},
       keeper,
       404,
       "Kaynak depo bulunamadı",
       "bulunamadi"},
      {"another branch's target",
       {{"from_id", warehouse}, {"to_id", foreign}, {"lines", {ok_line}}},
       keeper,
       404,
       "Hedef depo bulunamadı",
       "bulunamadi"},
      {"the same warehouse twice",
       {{"from_id", warehouse}, {"to_id", warehouse}, {"lines", {ok_line}}},
       keeper,
       400,
       "Farklı iki depo seçin",
       "hata"},
      {"an unknown product on the third line",
       transfer_of({ok_line, {{"product_id", other->id()}, {"qty", 1}}, {{"product_id", "nope"}}}),
       keeper, 404, "Ürün bulunamadı", "bulunamadi"},
      {"the third line beyond the source's stock",
       transfer_of({ok_line,
                    {{"product_id", other->id()}, {"qty", 1}},
                    {{"product_id", other->id()}, {"qty", "1,5"}}}),
       keeper, 400, "Gübre: kaynak depoda yeterli stok yok", "hata"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_refusal(transfer(c.body, c.token), c.status, c.detail, c.code);
  }
  // Three receipts from the setup and one from this test; anything more would be left over from a
  // refused transfer.
  EXPECT_EQ(count(models::stock_moves()), 4);
  EXPECT_EQ(count(models::audit_log()), 0);

  // A quantity of zero is skipped, not refused: the request succeeds and books nothing.
  const auto skipped = transfer(transfer_of({{{"product_id", seed->id()}, {"qty", 0}}}), keeper);
  ASSERT_EQ(skipped.status, 200) << skipped.body;
  EXPECT_EQ(count(models::stock_moves()), 4);
}

// The other branch's warehouse holds 5000 of the product, so the refusals cannot be put down to a
// lack of stock.
TEST_P(StockOperations, AUserOfOneBranchCannotMoveAnotherBranchsStock) {
  const db::RowPtr other_branch = add(models::branches(), {{"name", "Öteki şube"}});
  const std::string foreign =
      add(models::warehouses(), {{"name", "Öteki depo"}, {"branch_id", other_branch->id()}})->id();
  const db::RowPtr seed = product("Tohum", 5000);
  add(models::stock_moves(), {{"product_id", seed->id()},
                              {"warehouse_id", foreign},
                              {"branch_id", other_branch->id()},
                              {"qty", 5000},
                              {"kind", "alis"},
                              {"date", "2026-11-01T09:00:00"}});
  receive(*seed, 5000);
  {
    // Ties keeper's user row to the fixture's branch. The commit has to come before the requests
    // below, because a change that is not committed would be invisible to them.
    db::Session session = db::SessionLocal();
    const auto user = session.query(models::users()).where("name", "Deniz").first();
    user->set("branch_id", branch);
    session.commit();
  }
  const json line = {{"product_id", seed->id()}, {"qty", 1}};
  // The foreign warehouse is tried as source, as target and as the place of an adjustment, since
  // each is looked up separately and has its own message.
  expect_refusal(transfer({{"from_id", foreign}, {"to_id", warehouse}, {"lines", {line}}}, keeper),
                 404, "Kaynak depo bulunamadı", "bulunamadi");
  expect_refusal(transfer({{"from_id", warehouse}, {"to_id", foreign}, {"lines", {line}}}, keeper),
                 404, "Hedef depo bulunamadı", "bulunamadi");
  expect_refusal(adjust(adjust_body(*seed, -1, {{"warehouse_id", foreign}}), keeper), 404,
                 "Depo bulunamadı", "bulunamadi");
  EXPECT_EQ(count(models::stock_moves()), 2);
}

// Five movements are set up, four of the user's branch and one of another. The dates rise in the
// order of booking, so newest first is simply the reverse.
TEST_P(StockOperations, TheMovesListFiltersTheBranchsMovementsAndHidesCostsFromWhoMayNotSeeThem) {
  const db::RowPtr seed = product("Tohum", 5000, {{"buy_price", 900}});
  const db::RowPtr drug = product("Fungisit", 25000, {{"buy_price", 15000}});
  ASSERT_EQ(adjust(adjust_body(*seed, 10, {{"kind", "acilis"}})).status, 200);
  // Writes the row directly because a test needs to choose the date, which adjustments take from
  // the server.
  const auto booked = [&](const db::Row& product, std::int64_t qty, const char* kind,
                          const char* date) {
    add(models::stock_moves(), {{"product_id", product.id()},
                                {"warehouse_id", warehouse},
                                {"qty", qty},
                                {"kind", kind},
                                {"unit_cost", product.integer("buy_price")},
                                {"note", "kırık"},
                                {"date", date}});
  };
  booked(*seed, -1000, "fire", "2026-11-09T09:00:00");
  booked(*drug, 4000, "acilis", "2026-11-09T10:00:00");
  booked(*seed, 2000, "duzeltme", "2026-11-10T08:00:00");
  // This row lies in the fixture's own warehouse but carries another branch's id, so a list that
  // filtered by warehouse alone would show its 99000. None of the cases below expects it.
  add(models::stock_moves(), {{"product_id", seed->id()},
                              {"warehouse_id", warehouse},
                              {"branch_id", "another-branch"},
                              {"qty", 99000},
                              {"kind", "alis"},
                              {"date", "2026-11-09T12:00:00"}});
  struct Case {
    std::string query;
    std::vector<std::int64_t> quantities;  // newest first
  };
  // Both date limits include their whole day, so 2026-11-09 as start and end finds the movements
  // of 09:00 and 10:00. A limit of 0 acts like 1. An unknown kind, or SQL text given as a product
  // id, is compared as a plain value and matches nothing.
  const Case cases[] = {
      {"", {2000, 4000, -1000, 10000}},
      {"?product_id=" + seed->id(), {2000, -1000, 10000}},
      {"?kind=acilis", {4000, 10000}},
      {"?date_from=2026-11-09&date_to=2026-11-09", {4000, -1000}},
      {"?date_to=2026-11-08", {10000}},
      {"?limit=1", {2000}},
      {"?limit=0", {2000}},
      {"?kind=yok", {}},
      {"?product_id=%27%20OR%201%3D1%20--", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const auto reply = moves(c.query, owner);
    ASSERT_EQ(reply.status, 200) << reply.body;
    std::vector<std::int64_t> quantities;
    for (const json& move : reply.body) quantities.push_back(move["qty"]);
    EXPECT_EQ(quantities, c.quantities);
  }
  const auto seen = moves("?kind=fire", owner);
  ASSERT_EQ(seen.body.size(), 1u);
  EXPECT_EQ(seen.body[0]["product_name"], "Tohum");
  EXPECT_EQ(seen.body[0]["unit_cost"], 900);
  EXPECT_EQ(seen.body[0]["note"], "kırık");
  // The cashier gets the same row with the cost as null; quantities stay visible.
  const auto masked = moves("?kind=fire", cashier);
  ASSERT_EQ(masked.status, 200) << masked.body;
  ASSERT_EQ(masked.body.size(), 1u);
  EXPECT_TRUE(masked.body[0]["unit_cost"].is_null());
  EXPECT_EQ(masked.body[0]["qty"], -1000);
}

}  // namespace

// Tests written for the derived fixture form a suite of their own, so each fixture needs its own
// line here to run.
MARKET_BOTH_DATABASES(StockOperations);
MARKET_BOTH_DATABASES(StockTransfers);

}  // namespace market::api
