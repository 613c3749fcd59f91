#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "market/db/row.hpp"
#include "market/db/session.hpp"
#include "market/services/common/context.hpp"
#include "tests/support/databases.hpp"

namespace market::test {

// A shop set up as the set-up screen makes it (organisation, branch, main warehouse, cash
// drawer, bank and card accounts), with a session and a context of its owner for service
// tests on both databases. The wall clock stands at 2026-11-08 10:00 in Istanbul.
class ShopServiceTest : public DatabaseTest {
 protected:
  static constexpr std::int64_t NOV_8_2026 = 1794121200000;

  void SetUp() override;
  void TearDown() override;

  // A context of the shop's branch with exactly `perms`, on the test's session.
  services::Ctx ctx_with(std::set<std::string> perms);

  // Rows added and committed at once; `fields` are column values.
  db::RowPtr add(const db::Table& table, const nlohmann::json& fields);
  // Stock received into the main warehouse.
  void receive(const std::string& product_id, std::int64_t qty, const std::string& lot = "",
               const std::string& skt = "");
  std::string account(const std::string& kind);

  std::unique_ptr<db::Session> session;
  std::unique_ptr<services::Ctx> ctx;  // the owner's
  std::string org, branch, warehouse;
};

}  // namespace market::test
