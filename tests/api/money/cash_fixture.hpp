#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "market/db/schema/table.hpp"
#include "tests/api/trade/till_fixture.hpp"

namespace market::test {

// The till's shop with its cash desk: calls of the cash endpoints as the owner (or a given
// token), a second branch with a drawer of its own, and committed rows read back.
class CashTest : public TillTest {
 protected:
  ApiReply post(const std::string& path, const nlohmann::json& body) {
    return api->post(path, body, owner);
  }
  ApiReply get(const std::string& path) { return api->get(path, owner); }

  // A credit sale of `total` kuruş to `party_id` in `installments` monthly instalments from
  // `first_due`; the instalments' ids by number.
  std::vector<std::string> credit_sale(const std::string& party_id, std::int64_t total,
                                       std::int64_t installments, const std::string& first_due);
  // An instalment written straight into the database.
  std::string instalment(const std::string& party_id, const std::string& due, std::int64_t amount,
                         std::int64_t no = 1);
  // `paid` of each instalment of the party, earliest due first.
  std::vector<std::int64_t> paid_of(const std::string& party_id);

  // The drawer of a second branch of the organisation, and that branch.
  std::string other_branch_drawer();
  std::string other_branch;

  // Every committed row of `table` of the organisation, oldest first.
  nlohmann::json all(const db::Table& table);
  // The balance of account `id` over all its movements.
  std::int64_t balance(const std::string& id);
};

}  // namespace market::test
