/*
 * Checks which documents the list endpoint returns, in what order and how many, and what the
 * detail endpoint shows to different users. SetUp inserts rows straight into the table with chosen
 * numbers and dates, which makes filter results predictable, and numbers() reduces a reply to its
 * document numbers for comparison. The detail test goes through a real sale instead, because it
 * needs lines with costs and payments.
 */
#include <gtest/gtest.h>

#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "tests/api/trade/till_fixture.hpp"

namespace market::api {
namespace {

using nlohmann::json;
namespace models = db::models;

// Four documents should be listed and three should not. The listed ones differ in type, date,
// party and status, so a filter that is ignored gives a visibly different result.
class DocumentList : public test::TillTest {
 protected:
  void SetUp() override {
    TillTest::SetUp();
    ali = party("Ali Veli")->id();
    tohumcu = party("Tohumcu")->id();
    doc({{"doc_type", "satis"},
         {"no", "STF0111202600001"},
         {"date", "2026-11-01T09:00:00"},
         {"party_id", ali},
         {"party_name", "Ali Veli"}});
    doc({{"doc_type", "alis"},
         {"no", "IRS0211202600001"},
         {"date", "2026-11-02T10:00:00"},
         {"party_id", tohumcu},
         {"party_name", "Tohumcu"},
         {"supplier_doc_no", "FT-ABC-9"}});
    doc({{"doc_type", "satis"},
         {"no", "STF0511202600001"},
         {"date", "2026-11-05T23:59:59"},
         {"party_id", ali},
         {"party_name", "Ali Veli"},
         {"status", "iptal"},
         {"recete_no", "RX-42"}});
    doc({{"doc_type", "siparis"},
         {"no", "SP0611202600001"},
         {"date", "2026-11-06T08:00:00"},
         {"branch_id", nullptr},
         {"party_name", "Çiftçi Ahmet"},
         {"status", "acik"}});
    // Never listed here: another branch's, a deleted one and another organisation's.
    doc({{"doc_type", "satis"},
         {"no", "STF0711202600001"},
         {"date", "2026-11-07T09:00:00"},
         {"branch_id", "baska-sube"}});
    doc({{"doc_type", "satis"},
         {"no", "STF0711202600002"},
         {"date", "2026-11-07T09:00:00"},
         {"deleted", true}});
    doc({{"doc_type", "satis"},
         {"no", "STF0711202600003"},
         {"date", "2026-11-07T09:00:00"},
         {"org_id", "baska-firma"}});
  }

  void doc(const json& fields) { add(models::documents(), fields); }

  // The numbers the list gives for `query`, in its order.
  json numbers(const std::string& query) {
    const auto reply = api->get("/api/docs" + query, cashier);
    EXPECT_EQ(reply.status, 200) << reply.body;
    json out = json::array();
    for (const json& row : reply.body) out.push_back(row["no"]);
    return out;
  }

  std::string ali, tohumcu;
};

TEST_P(DocumentList, EveryFilterKeepsItsDocumentsNewestFirst) {
  const std::string A = "STF0111202600001", B = "IRS0211202600001", C = "STF0511202600001",
                    D = "SP0611202600001";
  struct Case {
    std::string query;
    // A braced list of plain strings becomes a JSON array, so {C, A} is a two-element array whose
    // order counts.
    json expected;
  };
  // Type lists are trimmed and empty parts ignored, and both date limits are inclusive. The search
  // ignores case and reaches the document number, the supplier's number (abc finds FT-ABC-9), the
  // prescription number and the party name. %25 arrives as a percent sign and must be matched
  // literally, since as a LIKE wildcard it would return everything. A limit of -1 must give no
  // rows, although SQLite itself reads a negative LIMIT as no limit.
  const Case cases[] = {
      {"", {D, C, B, A}},
      {"?type=satis", {C, A}},
      {"?type=satis,alis", {C, B, A}},
      {"?type=%20alis%20,,tsiparis", {B}},
      {"?party_id=" + ali, {C, A}},
      {"?date_from=2026-11-02", {D, C, B}},
      {"?date_to=2026-11-05", {C, B, A}},
      {"?date_from=2026-11-02&date_to=2026-11-05", {C, B}},
      {"?party_id=" + ali + "&date_from=2026-11-02", {C}},
      {"?status=iptal", {C}},
      {"?status=tamam&type=satis", {A}},
      {"?q=stf05", {C}},
      {"?q=abc", {B}},
      {"?q=rx-4", {C}},
      {"?q=VELI", {C, A}},
      {"?q=%25", json::array()},
      {"?limit=2", {D, C}},
      {"?limit=-1", json::array()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(numbers(c.query), c.expected);
  }
  const auto reply = api->get("/api/docs?type=alis", cashier);
  ASSERT_EQ(reply.body.size(), 1u);
  EXPECT_EQ(reply.body[0]["supplier_doc_no"], "FT-ABC-9");
  EXPECT_EQ(reply.body[0]["party_id"], tohumcu);
  EXPECT_EQ(reply.body[0]["deleted"], false);
}

TEST_P(DocumentList, TheListGivesThreeHundredRowsUnlessAskedAndNeverMoreThanThreeThousand) {
  {
    db::Session session = db::SessionLocal();
    // One row more than the cap of 3000, so these rows alone are enough to show that a limit of
    // 5000 is cut down.
    for (int n = 0; n < 3001; ++n) {
      db::RowPtr row = db::Row::create(models::documents());
      row->set("org_id", org);
      row->set("branch_id", branch);
      row->set("doc_type", "satis");
      row->set("date", "2026-10-01T09:00:00");
      session.add(row);
    }
    // The commit makes the rows visible to the server's sessions; a single one for all 3001 rows
    // keeps the set-up quick.
    session.commit();
  }
  EXPECT_EQ(api->get("/api/docs", cashier).body.size(), 300u);
  EXPECT_EQ(api->get("/api/docs?limit=5000", cashier).body.size(), 3000u);
  EXPECT_EQ(api->get("/api/docs?limit=abc", cashier).status, 422);
}

// The cost shown is 700 for one unit, not 1400 for the two sold. The same sale is read as owner
// and as cashier, so any difference comes from the user's rights.
TEST_P(DocumentList, TheDetailHidesCostsFromUsersWhoMayNotSeeThem) {
  const db::RowPtr goods = product("Gübre", 1000, {{"buy_price", 700}, {"track_lot", false}});
  receive(*goods, 5000);
  const auto sale = sell({{"lines", {{{"product_id", goods->id()}, {"qty", 2}}}}});
  ASSERT_EQ(sale.status, 200) << sale.body;
  const std::string path = "/api/docs/" + sale.body["id"].get<std::string>();

  const auto for_owner = api->get(path, owner);
  ASSERT_EQ(for_owner.status, 200) << for_owner.body;
  EXPECT_EQ(for_owner.body["no"], FIRST_NO);
  EXPECT_EQ(for_owner.body["lines"][0]["cost"], 700);
  EXPECT_EQ(for_owner.body["payments"][0]["amount"], 2000);
  EXPECT_EQ(for_owner.body["installments"], json::array());

  const auto for_cashier = api->get(path, cashier);
  ASSERT_EQ(for_cashier.status, 200) << for_cashier.body;
  // The cost must be present as null and not left out, since operator[] on a const json cannot
  // supply a missing key. The selling total stays visible.
  EXPECT_EQ(for_cashier.body["lines"][0]["cost"], nullptr);
  EXPECT_EQ(for_cashier.body["lines"][0]["total"], 2000);

  expect_refusal(api->get("/api/docs/yok", owner), 404, "Belge bulunamadı", "bulunamadi");
  EXPECT_EQ(api->get("/api/docs").status, 401);
}

}  // namespace

MARKET_BOTH_DATABASES(DocumentList);

}  // namespace market::api
