/*
 * Checks the branch endpoint and the audit list on a shop set up by the base fixture, on each
 * database. Every test starts with integration secrets planted in the branch's settings, which
 * replies must leave out and saves must keep as they were. Because the API hides them, the tests
 * look at the stored row to see what a save really did. Permissions are tried with tokens for a
 * manager and a cashier beside the owner's.
 */
#include <gtest/gtest.h>

#include "market/db/kv.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/service.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "tests/api/master/data_fixture.hpp"

namespace market::test {
namespace {

using nlohmann::json;
namespace models = db::models;

// The value contains "gizli", the text that the display test searches for in the whole reply.
const json SECRETS = {{"sms", {{"api_key", "gizli-anahtar"}}}};

class Branch : public ShopTest {
 protected:
  void SetUp() override {
    // Must run first: it starts the server and creates the branch row edited below.
    ShopTest::SetUp();
    db::Session session = db::SessionLocal();
    db::RowPtr row = session.get(models::branches(), branch);
    // Settings are one JSON column that is replaced as a whole, so the current value is read,
    // extended and written back; setting only the secrets would drop the defaults that other tests
    // rely on.
    json settings = row->json("settings");
    settings["entegrasyon"] = SECRETS;
    row->set("settings", settings);
    session.commit();
  }

  json stored_settings() { return stored(models::branches(), branch)->json("settings"); }
};

TEST_P(Branch, TheBranchIsShownWithItsOrganisationAndWithoutIntegrationSecrets) {
  const auto reply = api->get("/api/branch", owner_token);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body["id"], branch);
  EXPECT_EQ(reply.body["name"], "Bakkal");
  EXPECT_FALSE(reply.body["settings"].contains("entegrasyon"));
  EXPECT_EQ(reply.body["settings"]["barkod_zorunlu"], false);
  EXPECT_EQ(reply.body["org"]["id"], org);
  EXPECT_EQ(reply.body["org"]["name"], "Bakkal");
  // Searching the whole text also catches a secret that turns up under some other key.
  EXPECT_EQ(reply.body.dump().find("gizli"), std::string::npos);
}

TEST_P(Branch, SavingMergesSettingsAndNeverTouchesTheIntegrations) {
  const auto reply = api->post("/api/branch",
                               {{"name", "Yıldız Bakkal"},
                                {"address", nullptr},
                                {"gln", 8690000000001},
                                {"id", "other"},
                                {"settings",
                                 {{"eksi_stok", true},
                                  {"printer", {{"kind", "ag"}}},
                                  {"entegrasyon", {{"sms", {{"api_key", "yeni"}}}}}}},
                                {"org", {{"legal_name", "Yıldız Ltd"}, {"email", nullptr}}}},
                               owner_token);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body["name"], "Yıldız Bakkal");
  // A null for a text column is stored as empty text, and below, a numeric GLN becomes a string.
  EXPECT_EQ(reply.body["address"], "");
  EXPECT_EQ(reply.body["gln"], "8690000000001");
  // The "id" in the body neither renames the branch nor redirects the save to another one.
  EXPECT_EQ(reply.body["id"], branch);
  EXPECT_EQ(reply.body["settings"]["printer"], json({{"kind", "ag"}}));
  EXPECT_FALSE(reply.body["settings"].contains("entegrasyon"));
  EXPECT_EQ(reply.body["org"]["legal_name"], "Yıldız Ltd");
  const json settings = stored_settings();
  // The request carried a new api_key ("yeni"); it is dropped without an error and the planted
  // value stays.
  EXPECT_EQ(settings["entegrasyon"], SECRETS);
  EXPECT_EQ(settings["eksi_stok"], true);
  // "okc" was not in the request, so its survival shows that settings are merged key by key and
  // not replaced.
  EXPECT_EQ(settings["okc"], json({{"brand", "yok"}}));
  db::Session session = db::SessionLocal();
  const db::RowPtr audit = session.query(models::audit_log()).where("action", "ayarlar").first();
  ASSERT_TRUE(audit);
  EXPECT_EQ(audit->text("entity"), "branches");
  EXPECT_EQ(audit->text("entity_id"), branch);
}

TEST_P(Branch, OnlyOwnersChangeTheOrganisationAndOnlySettingsManagersTheBranch) {
  const std::string manager = token_for(add_user("Mehmet", "manager"));
  const auto saved =
      api->post("/api/branch", {{"city", "İzmir"}, {"org", {{"name", "Başka"}}}}, manager);
  ASSERT_EQ(saved.status, 200) << saved.body;
  EXPECT_EQ(saved.body["city"], "İzmir");
  // The manager's save succeeds as a whole, but its "org" part is ignored: the reply is 200 and
  // the name is still "Bakkal".
  EXPECT_EQ(saved.body["org"]["name"], "Bakkal");

  const auto cashier =
      api->post("/api/branch", {{"city", "Muğla"}}, token_for(add_user("Can", "cashier")));
  EXPECT_EQ(cashier.status, 403);
  EXPECT_EQ(cashier.body,
            json({{"detail", "Bu işlem için yetkiniz yok: Ayarlar"}, {"code", "yetki"}}));
  // Each body has the wrong JSON type for its key: text for an object, an array for an object, an
  // array for text.
  for (const json& body :
       {json{{"settings", "x"}}, json{{"org", json::array()}}, json{{"city", json::array()}}}) {
    EXPECT_EQ(api->post("/api/branch", body, owner_token).status, 400) << body;
  }
  // Still the manager's value, so neither the cashier's attempt nor the malformed bodies left a
  // trace.
  EXPECT_EQ(stored(models::branches(), branch)->text("city"), "İzmir");
}

TEST_P(Branch, AComputerWithoutABranchHasNoBranchToShow) {
  {
    db::Session session = db::SessionLocal();
    // Clearing this key is enough to get a 404, although the branch row and the owner's token are
    // untouched.
    db::kv_set(session, "branch_id", "");
    session.commit();
  }
  const auto reply = api->get("/api/branch", owner_token);
  EXPECT_EQ(reply.status, 404);
  EXPECT_EQ(reply.body, json({{"detail", "Şube bulunamadı"}, {"code", "bulunamadi"}}));
}

TEST_P(Branch, TheAuditLogIsNewestFirstWithinItsLimits) {
  {
    // One statement instead of 2001 stamped rows keeps the test quick.
    db::Session session = db::SessionLocal();
    // Counts i from 1000 to 3000, giving ids a1000 to a3000. Every i has four digits, so the
    // made-up time stamps sort as text in the same order as the numbers. "1 = 0" is a way to write
    // false that both SQLite and PostgreSQL accept.
    session.execute(
        "INSERT INTO audit_log (user_name, action, entity, entity_id, detail, id, org_id, "
        "branch_id, hlc, deleted, seq, created_at, updated_at) WITH RECURSIVE n(i) AS (SELECT "
        "1000 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) SELECT 'Ayşe', 'ekle', '', '', '', "
        "'a' || i, ?, ?, '', 1 = 0, 0, '2026-01-01T00:00:0' || i, '' FROM n",
        {org, branch});
    session.commit();
  }
  add_row(models::audit_log(), {{"action", "sil"}, {"created_at", "2027-01-01T00:00:00.000Z"}});
  // Newer than everything else but in another branch; if the filter failed, this row would come
  // first instead of "sil".
  add_row(models::audit_log(), {{"action", "satis"},
                                {"branch_id", "another-branch"},
                                {"created_at", "2028-01-01T00:00:00.000Z"}});
  // The default is 300 rows; 0 and -4 are raised to 1, and 10000 is cut to 2000 although more rows
  // match.
  const struct {
    std::string query;
    std::size_t rows;
  } cases[] = {{"", 300}, {"?limit=0", 1}, {"?limit=-4", 1}, {"?limit=10000", 2000}};
  for (const auto& c : cases) {
    const auto reply = api->get("/api/audit" + c.query, owner_token);
    ASSERT_EQ(reply.body.size(), c.rows) << c.query;
    EXPECT_EQ(reply.body[0]["action"], "sil") << c.query;
  }
  const auto all = api->get("/api/audit?limit=2000", owner_token).body;
  // Index 0 holds "sil", so index k holds a(3001 - k): 1 gives a3000 and 1999 gives a1002.
  EXPECT_EQ(all[1]["id"], "a3000");
  EXPECT_EQ(all[1999]["id"], "a1002");
  const auto cashier = api->get("/api/audit", token_for(add_user("Can", "cashier")));
  EXPECT_EQ(cashier.status, 403);
  EXPECT_EQ(cashier.body["detail"], "Bu işlem için yetkiniz yok: Raporları görme");
}

MARKET_BOTH_DATABASES(Branch);

}  // namespace
}  // namespace market::test
