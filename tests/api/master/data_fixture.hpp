#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "market/db/row.hpp"
#include "market/db/schema/table.hpp"
#include "tests/support/api_client.hpp"
#include "tests/support/databases.hpp"
#include "tests/support/test_server.hpp"

namespace market::test {

// A shop computer on the parameter's database (SQLite file, or a PostgreSQL database given to
// the server as DATABASE_URL), set up through the set-up screen as "Bakkal" by its owner.
// Tests call the API as the owner unless they mint a token for another user.
class ShopTest : public testing::TestWithParam<Backend> {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A user of the shop's organisation written straight to the database; `extra` sets more
  // columns. Returns its id.
  std::string add_user(const std::string& name, const std::string& role,
                       const nlohmann::json& extra = nlohmann::json::object());
  // A valid access token for the stored user `id`.
  std::string token_for(const std::string& id);
  // A row of the shop's organisation written straight to the database (`org_id` is set;
  // `branch_id` only when `fields` names it). Returns its id.
  std::string add_row(const db::Table& table, const nlohmann::json& fields);
  // The stored row, read in a fresh session (nullptr when missing).
  db::RowPtr stored(const db::Table& table, const std::string& id);
  // Rows of `table` in the organisation, deleted ones included.
  std::int64_t count(const db::Table& table);

  std::unique_ptr<ScratchDatabase> scratch;
  std::unique_ptr<TestServer> server;
  std::unique_ptr<ApiClient> api;
  std::string org, branch, owner, owner_token;
};

}  // namespace market::test
