/*
 * Makes a sale on a shop server, keeps the synced rows it leaves behind, then puts a cloud server
 * with its own database in its place. One paired device pushes the rows, a second one pulls them,
 * and the rows of the sale must arrive unchanged. The rows have to be read before the swap,
 * because sessions opened later work on the cloud's data.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "market/db/models/master.hpp"
#include "market/db/models/registry.hpp"
#include "market/db/session.hpp"
#include "market/services/setup/tenant.hpp"
#include "market/services/sync/row_codec.hpp"
#include "tests/api/trade/till_fixture.hpp"
#include "tests/support/tokens.hpp"

namespace market::test {
namespace {

using nlohmann::json;
namespace models = db::models;

class ShopToCloud : public TillTest {
 protected:
  // Every change of the shop computer waiting to be pushed, in the order it was made.
  static json local_changes() {
    db::Session session = db::SessionLocal();
    std::vector<db::RowPtr> rows;
    for (const db::Table* table : models::sync_tables()) {
      // Rows whose seq is 0 are left out; the rest are what the push will carry.
      for (db::RowPtr& row : session.query(*table).where("seq", db::Cmp::gt, 0).all()) {
        rows.push_back(std::move(row));
      }
    }
    // Each query returns the rows of one table, so only this sort restores the order across
    // tables.
    std::sort(rows.begin(), rows.end(), [](const db::RowPtr& a, const db::RowPtr& b) {
      return a->integer("seq") < b->integer("seq");
    });
    json out = json::array();
    for (const db::RowPtr& row : rows) {
      out.push_back({{"table", row->table().name()}, {"row", services::serialize(*row)}});
    }
    return out;
  }

  std::unique_ptr<ScratchDatabase> cloud_db;  // outlives the cloud server, which TearDown stops
};

TEST_P(ShopToCloud, ASaleMadeOnTheShopComputerReachesAnotherComputerThroughTheCloud) {
  const db::RowPtr seed = product("Tohum", 2500, {{"track_lot", false}, {"barcode", "869"}});
  receive(*seed, 10000);
  const db::RowPtr ali = party("Ali");
  const ApiReply sale = sell({{"lines", {{{"product_id", seed->id()}, {"qty", 2}}}},
                              {"party_id", ali->id()},
                              {"payments", {{{"method", "nakit"}, {"amount", 5000}}}}});
  ASSERT_EQ(sale.status, 200) << sale.body;
  const json changes = local_changes();
  // The old client and server go before the new ones are built. Assigning over them alone would
  // construct the cloud server while the shop server was still running.
  api.reset();
  server.reset();

  cloud_db = std::make_unique<ScratchDatabase>(Backend::postgres);
  server = std::make_unique<TestServer>(Environment{
      {"MARKET_MODE", "cloud"}, {"JWT_SECRET", "cloud-secret"}, {"DATABASE_URL", cloud_db->url()}});
  api = std::make_unique<ApiClient>(server->client());
  std::string owner_token;
  {
    db::Session session = db::SessionLocal();
    services::NewOrg business;
    business.name = business.branch_name = "Tarım Market";
    business.owner_name = "Ayşe";
    // The cloud business takes the shop's own organisation and branch ids, so the pushed rows
    // refer to a business it already has.
    business.org_id = org;
    business.branch_id = branch;
    const services::CreatedOrg created = services::create_org(session, business);
    owner_token = token_of(*session.get(models::users(), created.owner_id));
  }
  // Each call asks for a new code and trades it for a device token, which gives the two devices
  // separate tokens. EXPECT is used because ASSERT cannot return from a lambda that yields a
  // value.
  const auto pair = [&] {
    const ApiReply code = api->post("/api/org/devices", json::object(), owner_token);
    EXPECT_EQ(code.status, 200) << code.body;
    return api->post("/api/devices/pair", {{"code", code.body["code"]}})
        .body["token"]
        .get<std::string>();
  };
  const httplib::Headers shop = {{"Authorization", "Device " + pair()}};
  const httplib::Headers other = {{"Authorization", "Device " + pair()}};

  const ApiReply pushed = api->post("/api/sync/push", {{"changes", changes}}, "", shop);
  ASSERT_EQ(pushed.status, 200) << pushed.body;
  // Creating the business already stored an owner and a branch in the cloud, so the shop's
  // versions of those two may be refused. Any other refusal fails the test.
  for (const json& refused : pushed.body["rejected"]) {
    const bool own_owner = refused["table"] == "users" && refused["reason"] == "read_only";
    const bool own_branch = refused["table"] == "branches" && refused["reason"] == "stale";
    EXPECT_TRUE(own_owner || own_branch) << refused;
  }
  EXPECT_GE(pushed.body["accepted"].get<std::size_t>(), changes.size() - 2);

  json received = json::array();
  std::int64_t cursor = 0;
  for (bool more = true; more;) {
    const ApiReply page = api->get("/api/sync/pull?cursor=" + std::to_string(cursor), "", other);
    ASSERT_EQ(page.status, 200) << page.body;
    for (const json& c : page.body["changes"]) received.push_back(c);
    cursor = page.body["cursor"];
    more = page.body["has_more"];
  }
  std::size_t sale_rows = 0;
  for (const json& sent : changes) {
    const json& row = sent["row"];
    // The document matches by its id and its dependent rows by doc_id; a row without that column
    // gives null, which equals no id.
    const bool of_sale =
        row["id"] == sale.body["id"] || row.value("doc_id", json()) == sale.body["id"];
    if (!of_sale) continue;
    ++sale_rows;
    const auto arrived = std::find_if(received.begin(), received.end(), [&](const json& c) {
      return c["table"] == sent["table"] && c["row"]["id"] == row["id"];
    });
    ASSERT_NE(arrived, received.end()) << sent;
    EXPECT_EQ((*arrived)["row"], row) << "the copy on the other computer is the shop's own";
  }
  // Without this count the loop would also pass if no row had matched the sale.
  EXPECT_GE(sale_rows, 5u) << "the document, its line, stock movement, ledger and cash rows";
}

INSTANTIATE_TEST_SUITE_P(ShopOnSqlite, ShopToCloud, testing::Values(Backend::sqlite), backend_name);

}  // namespace
}  // namespace market::test
