#pragma once

#include <atomic>
#include <cstdint>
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

// A shop computer on a fresh database of the parameter's backend, set up through its set-up
// screen ("Tarım Market", owner Ayşe), with a cashier Can, both holding access tokens. The wall
// clock starts at 2026-11-08 10:00 in Istanbul and moves only when told. Master data and stock are
// written straight into the database; sales go through HTTP. The rates and cloud addresses point
// at a closed local port.
class TillTest : public ::testing::TestWithParam<Backend> {
 protected:
  static constexpr std::int64_t NOV_8_2026 = 1794121200000;
  static constexpr const char* FIRST_NO = "STF0811202600001";

  void SetUp() override;
  // Moves the wall clock on.
  void pass_seconds(std::int64_t seconds) { now_ms += seconds * 1000; }
  void TearDown() override;

  // A committed row of `table` of the shop's organisation (and branch, for tables that are
  // not organisation-wide).
  db::RowPtr add(const db::Table& table, const nlohmann::json& fields);
  db::RowPtr product(const std::string& name, std::int64_t price,
                     const nlohmann::json& fields = nlohmann::json::object());
  db::RowPtr party(const std::string& name,
                   const nlohmann::json& fields = nlohmann::json::object());
  // Goods received into the main warehouse.
  void receive(const db::Row& product, std::int64_t qty, const std::string& lot = "",
               const std::string& skt = "");
  // A new user of `role` with `extra_perms` and an access token as sign-in gives it.
  std::string sign_in(const std::string& name, const std::string& role,
                      const nlohmann::json& extra_perms = nlohmann::json::array());
  // Merges `changes` into the branch's settings.
  void set_branch_settings(const nlohmann::json& changes);

  std::int64_t stock(const db::Row& product);
  std::int64_t count(const db::Table& table);
  // The committed rows of `table` that belong to document `doc_id`, oldest first.
  nlohmann::json rows_of(const db::Table& table, const std::string& doc_id);
  std::string account(const std::string& kind);

  ApiReply sell(const nlohmann::json& body, const std::string& token);
  ApiReply sell(const nlohmann::json& body) { return sell(body, owner); }

  // Expects a business refusal with `detail` and `code`.
  static void expect_refusal(const ApiReply& reply, int status, const std::string& detail,
                             const std::string& code);

  std::atomic<std::int64_t> now_ms = NOV_8_2026;
  std::unique_ptr<ScratchDatabase> database;
  std::unique_ptr<TestServer> server;
  std::unique_ptr<ApiClient> api;
  std::string org, branch, warehouse;
  std::string owner, cashier;  // access tokens
};

}  // namespace market::test
