/*
 * Checks how the cloud server keeps the records of two branches of one business apart. The fixture
 * creates the business through the tenant service, adds branch B straight to the database and
 * mints one token without a branch limit and one limited to A. Requests then pick a branch with
 * the X-Branch header or address a row by its id, and both routes must respect the limit. All of
 * it runs on PostgreSQL.
 */
#include <gtest/gtest.h>

#include "market/core/security/credentials.hpp"
#include "market/core/security/jwt.hpp"
#include "market/db/models/master.hpp"
#include "market/db/session.hpp"
#include "market/services/setup/tenant.hpp"
#include "tests/support/api_client.hpp"
#include "tests/support/databases.hpp"
#include "tests/support/test_server.hpp"

namespace market::test {
namespace {

using nlohmann::json;
namespace models = db::models;

// The cloud with one business: branch A (made with the business) and branch B, each with a
// warehouse, its owner and a manager limited to A.
class CloudMasterData : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so the client and the server go before the database
  // they depend on.
  ScratchDatabase database{Backend::postgres};
  std::unique_ptr<TestServer> server;
  std::unique_ptr<ApiClient> api;
  std::string org, branch_a, branch_b, warehouse_b, owner_token, manager_token;

  void SetUp() override {
    if (postgres_server_url().empty()) GTEST_FAIL() << "MARKET_TEST_DATABASE_URL is not set";
    server = std::make_unique<TestServer>(Environment{{"MARKET_MODE", "cloud"},
                                                      {"JWT_SECRET", "cloud-secret"},
                                                      {"DATABASE_URL", database.url()}});
    api = std::make_unique<ApiClient>(server->client());
    db::Session session = db::SessionLocal();
    services::NewOrg business;
    business.name = business.branch_name = "Tarım Market";
    business.owner_name = "Sahip";
    business.owner_email = "sahip@example.com";
    const services::CreatedOrg created = services::create_org(session, business);
    org = created.org_id;
    branch_a = created.branch_id;
    branch_b = add(session, models::branches(), {{"name", "B"}});
    // A branch's own row carries its id as branch_id too, which can only be filled in once the row
    // has an id.
    session.get(models::branches(), branch_b)->set("branch_id", branch_b);
    warehouse_b =
        add(session, models::warehouses(), {{"name", "B deposu"}, {"branch_id", branch_b}});
    const std::string manager =
        add(session, models::users(),
            {{"name", "Müdür"}, {"role", "manager"}, {"branch_id", branch_a}});
    // PostgreSQL shows other connections only committed rows, so this must come before the first
    // request.
    session.commit();
    // nullopt means no branch limit; the manager's token below names branch A.
    owner_token = token(created.owner_id, "owner", std::nullopt);
    manager_token = token(manager, "manager", branch_a);
  }

  // Writes the organisation first and then `fields`, so a field given by the caller would win.
  // Nothing is committed here; the caller does that once for all its rows.
  std::string add(db::Session& session, const db::Table& table, const json& fields) {
    db::RowPtr row = db::Row::create(table);
    row->set("org_id", org);
    for (const auto& [column, value] : fields.items()) row->set(column, db::Value(value));
    session.add(row);
    session.flush();
    return row->id();
  }

  std::string token(const std::string& id, const std::string& role,
                    const std::optional<std::string>& branch) {
    return core::make_jwt(id, org, role, branch, core::parola_izi("", ""));
  }
};

TEST_F(CloudMasterData, RecordsAreStampedAndKeptToTheChosenBranch) {
  const auto product =
      api->post("/api/m/products", {{"name", "Tohum"}, {"barcode", "1"}, {"sale_price", "5,00"}},
                owner_token, {{"X-Branch", branch_b}});
  ASSERT_EQ(product.status, 200) << product.body;
  // Products belong to the whole business, so the header leaves branch_id null, while the
  // warehouse below is stamped with the header's branch.
  EXPECT_TRUE(product.body["branch_id"].is_null());
  EXPECT_GT(product.body["seq"].get<std::int64_t>(), 0);
  // Price text is in lira with a decimal comma and is stored in hundredths: "5,00" becomes 500.
  EXPECT_EQ(product.body["sale_price"], 500);
  const auto warehouse =
      api->post("/api/m/warehouses", {{"name", "B arka"}}, owner_token, {{"X-Branch", branch_b}});
  EXPECT_EQ(warehouse.body["branch_id"], branch_b);

  std::vector<std::string> in_a;
  // The manager sends no header and still sees only A's warehouse, the one made with the business.
  for (const json& w : api->get("/api/m/warehouses", manager_token).body) in_a.push_back(w["name"]);
  EXPECT_EQ(in_a, std::vector<std::string>{"Ana depo"});
  // "B deposu" from the fixture and "B arka" from this test.
  EXPECT_EQ(api->get("/api/m/warehouses", owner_token, {{"X-Branch", branch_b}}).body.size(), 2u);
}

TEST_F(CloudMasterData, ALimitedManagerCannotReachAnotherBranchsRowsByTheirId) {
  // No header is sent, so the refusal has to come from the branch of the stored row itself.
  const auto by_id =
      api->post("/api/m/warehouses", {{"id", warehouse_b}, {"name", "Benim"}}, manager_token);
  EXPECT_EQ(by_id.status, 403);
  EXPECT_EQ(by_id.body, json({{"detail", "Bu şubeye erişiminiz yok"}, {"code", "yetki"}}));
  EXPECT_EQ(api->del("/api/m/warehouses/" + warehouse_b, manager_token).status, 403);
  // Here the header already names a forbidden branch. The refusal carries no "code", unlike the
  // one for the row, so the two checks can be told apart.
  const auto by_header = api->post("/api/m/warehouses", {{"id", warehouse_b}, {"name", "Benim"}},
                                   manager_token, {{"X-Branch", branch_b}});
  EXPECT_EQ(by_header.status, 403);
  EXPECT_EQ(by_header.body, json({{"detail", "Bu şubeye erişiminiz yok"}}));
  // The owner needs no header to reach a row of branch B.
  const auto by_owner =
      api->post("/api/m/warehouses", {{"id", warehouse_b}, {"name", "Yeni ad"}}, owner_token);
  EXPECT_EQ(by_owner.status, 200) << by_owner.body;
  db::Session session = db::SessionLocal();
  EXPECT_EQ(session.get(models::warehouses(), warehouse_b)->text("name"), "Yeni ad");
}

}  // namespace
}  // namespace market::test
