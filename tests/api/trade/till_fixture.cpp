/*
 * Builds a working shop for each test and gives tests short ways to prepare data, sell and look at
 * the result. SetUp runs in a fixed order, since each step needs the one before: clock, database,
 * server, shop set-up over HTTP, then tokens and the main warehouse. Data helpers write directly
 * to the database, each in a session of its own that commits before returning, so the server's
 * next request sees the change. The reading helpers also open a fresh session and so see what the
 * server committed. TearDown takes things apart in reverse.
 */
#include "tests/api/trade/till_fixture.hpp"

#include "market/core/security/credentials.hpp"
#include "market/core/security/jwt.hpp"
#include "market/core/time/wall_clock.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/registry.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "market/services/common/context.hpp"
#include "market/services/common/default_warehouse.hpp"
#include "tests/support/rows.hpp"
#include "tests/support/tokens.hpp"

namespace market::test {
namespace {

using nlohmann::json;

}  // namespace

void TillTest::SetUp() {
  // A fatal failure here makes GoogleTest skip the test body but still call TearDown, which copes
  // because resetting an empty pointer does nothing.
  if (GetParam() == Backend::postgres && postgres_server_url().empty()) {
    GTEST_FAIL() << "MARKET_TEST_DATABASE_URL is not set";
  }
  // The function is called from server threads while a test may move the time on, hence the atomic
  // load. It captures this fixture, so TearDown must remove it before the object goes.
  core::set_wall_clock([this] { return now_ms.load(); });
  database = std::make_unique<ScratchDatabase>(GetParam());
  server = std::make_unique<TestServer>(Environment{{"DATABASE_URL", database->url()},
                                                    {"MARKET_TCMB_URL", "http://127.0.0.1:9"},
                                                    {"MARKET_CLOUD_URL", "http://127.0.0.1:9"}});
  api = std::make_unique<ApiClient>(server->client());
  const ApiReply setup = api->post(
      "/api/local/setup", {{"name", "Tarım Market"}, {"owner_name", "Ayşe"}, {"pin", "1234"}});
  ASSERT_EQ(setup.status, 200) << setup.body;
  org = setup.body["org_id"];
  branch = setup.body["branch_id"];
  {
    db::Session session = db::SessionLocal();
    owner = token_of(*session.get(db::models::users(), setup.body["owner_id"].get<std::string>()));
  }
  cashier = sign_in("Can", "cashier");
  db::Session session = db::SessionLocal();
  services::Ctx ctx{session, org, branch, std::nullopt, "", "owner", {}};
  // receive books goods into this warehouse, the same one a sale without a warehouse_id uses.
  warehouse = services::default_warehouse(ctx)->id();
}

// The client goes before the server it talks to, and the server before the database it has open.
// The clock is put back last, when no server thread can still call into the fixture.
void TillTest::TearDown() {
  api.reset();
  server.reset();
  database.reset();
  core::set_wall_clock(nullptr);
}

db::RowPtr TillTest::add(const db::Table& table, const json& fields) {
  db::Session session = db::SessionLocal();
  db::RowPtr row = db::Row::create(table);
  row->set("org_id", org);
  if (!db::models::is_org_wide(table.name())) row->set("branch_id", branch);
  // Applied after the organisation and branch, so a test can override either through `fields`.
  for (const auto& [column, value] : fields.items()) row->set(column, db::Value(value));
  session.add(row);
  session.commit();
  return row;
}

db::RowPtr TillTest::product(const std::string& name, std::int64_t price, const json& fields) {
  json all = {{"name", name}, {"sale_price", price}};
  // `fields` may replace the name or price as well as add columns.
  all.update(fields);
  return add(db::models::products(), all);
}

db::RowPtr TillTest::party(const std::string& name, const json& fields) {
  json all = {{"name", name}};
  all.update(fields);
  return add(db::models::parties(), all);
}

// Stock is not a stored figure: receiving goods means adding a positive movement, and `qty` is in
// thousandths, so 2000 is two units.
void TillTest::receive(const db::Row& product, std::int64_t qty, const std::string& lot,
                       const std::string& skt) {
  add(db::models::stock_moves(), test::receipt_fields(product.id(), warehouse, qty, lot, skt));
}

std::string TillTest::sign_in(const std::string& name, const std::string& role,
                              const json& extra_perms) {
  return token_of(
      *add(db::models::users(), {{"name", name}, {"role", role}, {"extra_perms", extra_perms}}));
}

void TillTest::set_branch_settings(const json& changes) {
  db::Session session = db::SessionLocal();
  db::RowPtr row = session.get(db::models::branches(), branch);
  json settings = row->json("settings");
  // Replaces top-level keys only and keeps the branch's other settings; a nested object in
  // `changes` takes the place of the old one whole.
  settings.update(changes);
  row->set("settings", settings);
  session.commit();
}

// Sums the signed movements that are not marked deleted. After receiving 5000 and selling 3000 it
// gives 2000, and it can be negative.
std::int64_t TillTest::stock(const db::Row& product) {
  db::Session session = db::SessionLocal();
  std::int64_t sum = 0;
  for (const auto& move : session.query(db::models::stock_moves())
                              .where("product_id", product.id())
                              .where("deleted", false)
                              .all()) {
    sum += move->integer("qty");
  }
  return sum;
}

std::int64_t TillTest::count(const db::Table& table) {
  db::Session session = db::SessionLocal();
  return session.query(table).where("org_id", org).count();
}

json TillTest::rows_of(const db::Table& table, const std::string& doc_id) {
  db::Session session = db::SessionLocal();
  json out = json::array();
  // The seq order lets tests address rows by index, such as the lots of one sale.
  for (const auto& row : session.query(table).where("doc_id", doc_id).order_by("seq").all()) {
    out.push_back(row->to_json());
  }
  return out;
}

std::string TillTest::account(const std::string& kind) {
  db::Session session = db::SessionLocal();
  services::Ctx ctx{session, org, branch, std::nullopt, "", "owner", {}};
  return services::default_account(ctx, kind)->id();
}

ApiReply TillTest::sell(const json& body, const std::string& token) {
  return api->post("/api/sales", body, token);
}

void TillTest::expect_refusal(const ApiReply& reply, int status, const std::string& detail,
                              const std::string& code) {
  EXPECT_EQ(reply.status, status) << reply.body;
  // Compares the whole body, so an additional field in a refusal fails as well as a wrong text.
  EXPECT_EQ(reply.body, json({{"detail", detail}, {"code", code}}));
}

}  // namespace market::test
