/*
 * Tests the administration of businesses by the operator, a user above all businesses whose token
 * SetUp prepares. The cases list businesses with their figures, create one together with its first
 * branch and owner, and edit one. Effects that a reply does not show are read from the stored
 * rows.
 */
#include <gtest/gtest.h>

#include "market/core/time/wall_clock.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/service.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "market/services/setup/tenant.hpp"
#include "tests/api/sync/cloud_fixture.hpp"
#include "tests/support/rows.hpp"
#include "tests/support/tokens.hpp"

namespace market::test {
namespace {

using nlohmann::json;
namespace models = db::models;

class OperatorOrgs : public CloudTest {
 protected:
  void SetUp() override {
    CloudTest::SetUp();
    db::Session session = db::SessionLocal();
    // The operator account has to exist before the query below can find it and a token can be made
    // for it.
    services::ensure_superadmin(session, "op@tavilor.example", "Operator-parola-1");
    const db::RowPtr op =
        session.query(models::users()).where("email", "op@tavilor.example").first();
    operator_token = token_of(*op);
  }

  // A business missing from the list gives null, which none of the expectations below accepts.
  json org_entry(const json& list, const std::string& id) {
    for (const json& entry : list) {
      if (entry["id"] == id) return entry;
    }
    return json();
  }

  std::string operator_token;
};

TEST_P(OperatorOrgs, TheListCountsBranchesLiveDevicesSalesAndTheLastCallOfAnyDevice) {
  // Three documents test what counts as a sale: a deleted sale, a cancelled sale and a purchase.
  // The expected figure is 2, so deleted and cancelled sales are included and only the purchase is
  // not.
  insert_row(models::documents(), {{"org_id", org},
                                   {"branch_id", branch_a},
                                   {"doc_type", "satis"},
                                   {"date", "2026-11-08T10:00:00"},
                                   {"deleted", true}});
  insert_row(models::documents(), {{"org_id", org},
                                   {"branch_id", branch_a},
                                   {"doc_type", "satis"},
                                   {"date", "2026-11-08T10:00:00"},
                                   {"status", "iptal"}});
  insert_row(models::documents(), {{"org_id", org},
                                   {"branch_id", branch_a},
                                   {"doc_type", "alis"},
                                   {"date", "2026-11-08T10:00:00"}});
  // B's computer calls one minute after the fixture's time, which makes its call the latest one.
  // It has to come before the revocation, while the token still works.
  core::set_wall_clock([] { return NOW_MS + 60'000; });
  ASSERT_EQ(pull(device_b, 0).status, 200);
  core::set_wall_clock([] { return NOW_MS; });
  db::Session session = db::SessionLocal();
  const db::RowPtr b_device = session.query(models::devices()).where("branch_id", branch_b).first();
  ASSERT_EQ(api->post("/api/org/devices/" + b_device->id() + "/revoke", json::object(), owner_token)
                .status,
            200);
  issue_code(branch_a);

  const ApiReply list = api->get("/api/admin/orgs", operator_token);
  ASSERT_EQ(list.status, 200) << list.body;
  const json ours = org_entry(list.body, org);
  EXPECT_EQ(ours["name"], "Tarım Market");
  EXPECT_EQ(ours["branches"], 2);
  EXPECT_EQ(ours["devices"], 2) << "device A and the waiting code; B's is revoked";
  // 07:01 is the call of B's computer. It still decides the last call although the device is
  // revoked and no longer counted above.
  EXPECT_EQ(ours["last_seen"], "2026-11-08T07:01:00.000Z");
  EXPECT_EQ(ours["sales"], 2);
  EXPECT_EQ(org_entry(list.body, other_org)["sales"], 0);
  // Owning a business does not open the operator's list.
  EXPECT_EQ(api->get("/api/admin/orgs", owner_token).body,
            json({{"detail", "Yalnızca Tavilor yöneticisi"}}));
}

TEST_P(OperatorOrgs, ANewBusinessNeedsItsNameAndOwnerAndAnUnusedEmail) {
  // Each body lacks one of the three required values; the last sends an empty password, which is
  // treated like a missing one.
  const json missing[] = {
      {{"owner_email", "x@example.com"}, {"owner_password", "Parola-123"}},
      {{"name", "Yeni"}, {"owner_password", "Parola-123"}},
      {{"name", "Yeni"}, {"owner_email", "x@example.com"}, {"owner_password", ""}},
  };
  for (const json& body : missing) {
    const ApiReply refused = api->post("/api/admin/orgs", body, operator_token);
    EXPECT_EQ(refused.body, json({{"detail", "Firma adı, sahibin e-postası ve şifresi zorunlu"},
                                  {"code", "hata"}}))
        << body;
  }
  // The address matches an existing account only after spaces are trimmed and case is ignored, so
  // both have to happen before the check for duplicates.
  const ApiReply taken = api->post(
      "/api/admin/orgs",
      {{"name", "Yeni"}, {"owner_email", "  AYSE@example.com "}, {"owner_password", "Parola-123"}},
      operator_token);
  EXPECT_EQ(taken.body, json({{"detail", "Bu e-posta zaten kayıtlı"}, {"code", "hata"}}));

  const ApiReply made = api->post("/api/admin/orgs",
                                  {{"name", "Yeni Tarım"},
                                   {"owner_email", "sahip@yeni.example"},
                                   {"owner_password", "Parola-123"},
                                   {"phone", "0332 000 00 00"}},
                                  operator_token);
  ASSERT_EQ(made.status, 200) << made.body;
  const db::RowPtr branch = stored(models::branches(), made.body["branch_id"]);
  // No branch or owner name was sent: the first branch takes the name of the business, and the
  // owner gets a default.
  EXPECT_EQ(branch->text("name"), "Yeni Tarım");
  const db::RowPtr owner = stored(models::users(), made.body["owner_id"]);
  EXPECT_EQ(owner->text("name"), "İşletme Sahibi");
  EXPECT_EQ(owner->text("role"), "owner");
  EXPECT_EQ(stored(models::organizations(), made.body["org_id"])->text("phone"), "0332 000 00 00");
}

TEST_P(OperatorOrgs, EditingStoresTheListedKeysSentAndNothingElse) {
  // Sends two keys that may be edited and two that may not. The id and creation time are ignored
  // without an error, so the request still succeeds.
  const ApiReply edited = api->post("/api/admin/orgs/" + org,
                                    {{"legal_name", "Tarım Market Ltd."},
                                     {"notes", nullptr},
                                     {"id", "baska"},
                                     {"created_at", ""}},
                                    operator_token);
  ASSERT_EQ(edited.status, 200) << edited.body;
  EXPECT_EQ(edited.body["legal_name"], "Tarım Market Ltd.");
  // A null is stored as empty text, whereas the name, which was not sent at all, keeps its value.
  EXPECT_EQ(edited.body["notes"], "");
  EXPECT_EQ(edited.body["name"], "Tarım Market");
  EXPECT_EQ(edited.body["id"], org);
  EXPECT_FALSE(edited.body["created_at"].get<std::string>().empty());
  EXPECT_EQ(api->post("/api/admin/orgs/yok", {{"name", "X"}}, operator_token).status, 404);
}

MARKET_BOTH_DATABASES(OperatorOrgs);

}  // namespace
}  // namespace market::test
