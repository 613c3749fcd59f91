/*
 * Sets up and takes down the shop that service tests run in, and gives them short helpers for
 * contexts, committed rows, received stock and accounts.
 */
#include "tests/services/shop_service_fixture.hpp"

#include "market/core/security/perms.hpp"
#include "market/core/time/wall_clock.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/common/default_warehouse.hpp"
#include "market/services/setup/tenant.hpp"
#include "tests/support/rows.hpp"

namespace market::test {

void ShopServiceTest::SetUp() {
  DatabaseTest::SetUp();
  // The clock is fixed before the shop is created, so whatever reads the wall clock during set-up
  // already gets the test's time.
  core::set_wall_clock([] { return NOV_8_2026; });
  session = std::make_unique<db::Session>(local());
  services::NewOrg shop;
  shop.name = shop.branch_name = "Tarım Market";
  shop.owner_name = "Ayşe";
  const services::CreatedOrg created = services::create_org(*session, shop);
  org = created.org_id;
  branch = created.branch_id;
  // ctx_with reads org and branch, so both must be filled in first; the warehouse lookup in turn
  // needs the finished context.
  ctx = std::make_unique<services::Ctx>(ctx_with(core::defaults("owner")));
  warehouse = services::default_warehouse(*ctx)->id();
}

void ShopServiceTest::TearDown() {
  // The context is built on *session and so is released before it, and both go before the base
  // class's own teardown.
  ctx.reset();
  session.reset();
  DatabaseTest::TearDown();
}

services::Ctx ShopServiceTest::ctx_with(std::set<std::string> perms) {
  return services::Ctx{*session, org, branch, "u-ayse", "Ayşe", "owner", std::move(perms)};
}

db::RowPtr ShopServiceTest::add(const db::Table& table, const nlohmann::json& fields) {
  db::RowPtr row = ctx->create(table, test::fields_of(fields));
  // Committed at once so that other sessions can see the row too.
  session->commit();
  return row;
}

void ShopServiceTest::receive(const std::string& product_id, std::int64_t qty,
                              const std::string& lot, const std::string& skt) {
  add(db::models::stock_moves(), test::receipt_fields(product_id, warehouse, qty, lot, skt));
}

std::string ShopServiceTest::account(const std::string& kind) {
  return services::default_account(*ctx, kind)->id();
}

}  // namespace market::test
