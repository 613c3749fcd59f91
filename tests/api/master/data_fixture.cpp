/*
 * Builds and tears down the shop that the API tests run against. SetUp goes from an empty database
 * to a server, a client, the set-up request and finally the owner's token, each step needing the
 * one before. The helpers write and read rows directly, next to the API under test.
 */
#include "tests/api/master/data_fixture.hpp"

#include "tests/support/rows.hpp"

#include "market/core/security/credentials.hpp"
#include "market/core/security/jwt.hpp"
#include "market/core/time/wall_clock.hpp"
#include "market/db/models/master.hpp"
#include "market/db/session.hpp"

namespace market::test {

void ShopTest::SetUp() {
  // Fails instead of skipping, so a run without PostgreSQL cannot pass unnoticed.
  if (GetParam() == Backend::postgres && postgres_server_url().empty()) {
    GTEST_FAIL() << "MARKET_TEST_DATABASE_URL is not set";
  }
  scratch = std::make_unique<ScratchDatabase>(GetParam());
  server = std::make_unique<TestServer>(Environment{{"DATABASE_URL", scratch->url()}});
  api = std::make_unique<ApiClient>(server->client());
  const auto setup =
      api->post("/api/local/setup", {{"name", "Bakkal"}, {"owner_name", "Ayşe"}, {"pin", "1234"}});
  ASSERT_EQ(setup.status, 200) << setup.body;
  org = setup.body["org_id"];
  branch = setup.body["branch_id"];
  owner = setup.body["owner_id"];
  owner_token = token_for(owner);
}

void ShopTest::TearDown() {
  // The clock is shared by the whole process, so one set by a test must not reach the next.
  core::set_wall_clock(nullptr);
  // Reverse order of creation: the server has to stop before its database is removed. Resetting an
  // empty pointer does nothing, so this also works after a SetUp that failed early.
  api.reset();
  server.reset();
  scratch.reset();
}

std::string ShopTest::add_user(const std::string& name, const std::string& role,
                               const nlohmann::json& extra) {
  nlohmann::json fields = {{"name", name}, {"role", role}};
  // Keys in `extra` replace the name and role set above.
  fields.update(extra);
  return add_row(db::models::users(), fields);
}

std::string ShopTest::token_for(const std::string& id) {
  // The token is a snapshot of the row: a later change of role, branch or PIN needs a new one.
  const db::RowPtr user = stored(db::models::users(), id);
  std::optional<std::string> limit;
  // A null branch leaves `limit` empty, which mints a token without a branch limit.
  if (!user->is_null("branch_id")) limit = user->text("branch_id");
  return core::make_jwt(id, user->text("org_id"), user->text("role"), limit,
                        core::parola_izi(user->text("password_hash"), user->text("pin_hash")));
}

std::string ShopTest::add_row(const db::Table& table, const nlohmann::json& fields) {
  nlohmann::json with_org = fields;
  // Set last, so an org_id inside `fields` is overwritten.
  with_org["org_id"] = org;
  return insert_row(table, with_org);
}

db::RowPtr ShopTest::stored(const db::Table& table, const std::string& id) {
  db::Session session = db::SessionLocal();
  return session.get(table, id);
}

std::int64_t ShopTest::count(const db::Table& table) {
  db::Session session = db::SessionLocal();
  return session.query(table).where("org_id", org).count();
}

}  // namespace market::test
