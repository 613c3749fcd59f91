#pragma once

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

// The cloud on a fresh database of the parameter's backend, believing the caller address of
// `cf-connecting-ip`, with one business "Tarım Market": branch A made with it, branch B added
// by its owner through the panel, and one paired shop computer in each. A second business
// "Komşu" has a branch and a device of its own. The wall clock stands at 2026-11-08 07:00 UTC
// and moves only when told.
class CloudTest : public ::testing::TestWithParam<Backend> {
 protected:
  static constexpr std::int64_t NOW_MS = 1794121200000;

  void SetUp() override;
  void TearDown() override;

  // A pairing code for `branch` issued by the owner through the panel: the reply's body.
  nlohmann::json issue_code(const std::string& branch);
  // A device of `branch` paired with a fresh code from `address`: its device token.
  std::string pair(const std::string& branch, const std::string& address = "10.0.0.1");
  static httplib::Headers device(const std::string& token);

  ApiReply push(const std::string& token, const nlohmann::json& changes) const;
  ApiReply pull(const std::string& token, std::int64_t cursor) const;
  // Every change the device receives, page by page from cursor 0.
  nlohmann::json pull_all(const std::string& token) const;

  // A clock value of a shop computer, `ahead_ms` after the wall clock.
  static std::string hlc(std::int64_t counter, std::int64_t ahead_ms = 0);
  // A complete row object of `table` of the business and `branch` (none for an
  // organisation-wide table) with `fields` over the defaults, a new id and hlc(1).
  nlohmann::json row(const db::Table& table, const nlohmann::json& fields,
                     const std::string& branch) const;
  static nlohmann::json change(const db::Table& table, const nlohmann::json& row);

  // The stored row of `table` with `id`, or nullptr.
  static db::RowPtr stored(const db::Table& table, const std::string& id);

  std::unique_ptr<ScratchDatabase> database;
  std::unique_ptr<TestServer> server;
  std::unique_ptr<ApiClient> api;
  std::string org, branch_a, branch_b, owner_id, owner_token;
  std::string device_a, device_b;  // device tokens
  std::string other_org, other_branch, other_device;
};

}  // namespace market::test
