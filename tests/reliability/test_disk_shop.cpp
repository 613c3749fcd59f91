/*
 * Builds a shop on a scratch SQLite database behind a real server, so that tests can cut the power
 * under it and check what survived. The constructor starts the server, sets the shop up and logs
 * the owner in over HTTP, then writes products, stock and a customer straight into the database.
 * random_sale() only describes a sale and the rows it must leave; sending it is up to the caller.
 */
#include "tests/reliability/test_disk_shop.hpp"

#include <gtest/gtest.h>

#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "market/services/common/context.hpp"
#include "market/services/common/default_warehouse.hpp"
#include "tests/support/power_cut_disk.hpp"
#include "tests/support/rows.hpp"

namespace market::test {
namespace {

using nlohmann::json;
namespace models = db::models;

// A sale takes at most nine pieces of a product, three lines of three, so stock does not run out
// in a test.
constexpr std::int64_t PLENTY = 1'000'000'000;

}  // namespace

TestDiskShop::TestDiskShop() : database_(std::make_unique<ScratchDatabase>(Backend::sqlite)) {
  start();
  const ApiReply setup = api_->post(
      "/api/local/setup", {{"name", "Tarım Market"}, {"owner_name", "Ayşe"}, {"pin", "1234"}});
  if (setup.status != 200) throw std::runtime_error("set-up failed: " + setup.body.dump());
  const std::string org = setup.body["org_id"];
  const std::string branch = setup.body["branch_id"];
  const ApiReply login =
      api_->post("/api/auth/login", {{"user_id", setup.body["owner_id"]}, {"pin", "1234"}});
  owner_ = login.body.value("token", "");
  std::string warehouse;
  {
    // The block ends the session before the rows below are inserted.
    db::Session session = db::SessionLocal();
    services::Ctx ctx{session, org, branch, std::nullopt, "", "owner", {}};
    warehouse = services::default_warehouse(ctx)->id();
  }
  for (const auto& [name, price] :
       {std::pair{"Ekmek", 1000}, {"Süt", 2750}, {"Peynir", 12990}, {"Çay", 4500}}) {
    const std::string id =
        insert_row(models::products(), {{"org_id", org}, {"name", name}, {"sale_price", price}});
    json receipt = receipt_fields(id, warehouse, PLENTY, "", "");
    receipt["org_id"] = org;
    receipt["branch_id"] = branch;
    insert_row(models::stock_moves(), receipt);
    products_.push_back({id, price});
  }
  customer_ = insert_row(models::parties(), {{"org_id", org}, {"name", "Mehmet Çiftçi"}});
}

std::string TestDiskShop::database_file() const {
  return (database_->folder() / "market.db").string();
}

// The members are released by hand because forget_files() has to come last, after the server and
// the database have let go of their files.
TestDiskShop::~TestDiskShop() {
  api_.reset();
  server_.reset();
  database_.reset();
  PowerCutDisk::instance().forget_files();
}

void TestDiskShop::start() {
  server_ = std::make_unique<TestServer>(
      Environment{{"DATABASE_URL", on_power_cut_disk(database_->url())},
                  {"MARKET_DATA_DIR", data_dir_.str()},
                  {"MARKET_TCMB_URL", "http://127.0.0.1:9"}});
  std::unique_ptr<httplib::Client> client = server_->client();
  // A bound for liveness only: a commit that copies a long log into the database itself may
  // take seconds under the sanitizers, and a reply cut off by the client would pass for a cut.
  client->set_read_timeout(60);
  api_ = std::make_unique<ApiClient>(std::move(client));
}

void TestDiskShop::restart() {
  api_.reset();
  server_.reset();
  // Comes between the old server's end and the new one's start, so that neither runs across the
  // change. The set-up is not repeated.
  PowerCutDisk::instance().restore_power();
  start();
}

WriteRequest TestDiskShop::random_sale(std::mt19937& random) const {
  const std::size_t line_count = std::uniform_int_distribution<std::size_t>(1, 3)(random);
  json lines = json::array();
  std::int64_t total = 0;
  for (std::size_t i = 0; i < line_count; ++i) {
    const Product& product = products_[random() % products_.size()];
    const int qty = std::uniform_int_distribution<int>(1, 3)(random);
    // No price is sent, so the credit amount below relies on products_ holding the prices the
    // database was given.
    lines.push_back({{"product_id", product.id}, {"qty", qty}});
    total += product.price * qty;
  }
  // Two lines must leave two doc_lines and two stock_moves, even when both name the same product.
  WriteRequest sale{
      "/api/sales", {{"lines", lines}}, {{"doc_lines", line_count}, {"stock_moves", line_count}}};
  // About one sale in three is on credit and must add a ledger row and one instalment. The others
  // send no payments and must add one cash move.
  if (random() % 3 == 0) {
    sale.body["party_id"] = customer_;
    sale.body["payments"] = {{{"method", "veresiye"}, {"amount", total}}};
    sale.rows["ledger"] = 1;
    sale.rows["installments"] = 1;
  } else {
    sale.rows["cash_moves"] = 1;
  }
  return sale;
}

}  // namespace market::test
