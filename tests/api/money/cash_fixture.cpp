/*
 * Carries out the cash tests' shared steps against the shop that the till fixture sets up. A
 * credit sale goes through the API as a real sale would, while single instalments and the second
 * branch are written as plain rows. The reading helpers open a new session for each call, so they
 * see what has been committed and not what an earlier session still holds.
 */
#include "tests/api/money/cash_fixture.hpp"

#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "market/services/common/context.hpp"
#include "market/services/common/movement_sums.hpp"

namespace market::test {

using nlohmann::json;
namespace models = db::models;

std::vector<std::string> CashTest::credit_sale(const std::string& party_id, std::int64_t total,
                                               std::int64_t installments,
                                               const std::string& first_due) {
  // One unit priced at `total` is sold wholly on credit, so the instalments add up to `total`.
  // Stock is received first so that there is something to sell.
  const db::RowPtr goods = product("Gübre " + std::to_string(total), total);
  receive(*goods, 10000);
  const ApiReply sale = sell({{"lines", {{{"product_id", goods->id()}, {"qty", 1}}}},
                              {"party_id", party_id},
                              {"payments", {{{"method", "veresiye"}, {"amount", total}}}},
                              {"due_date", first_due},
                              {"installments", installments}});
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so can't be
  // used in a function that returns one.
  EXPECT_EQ(sale.status, 200) << sale.body;
  std::vector<std::string> ids;
  for (const json& i : sale.body["installments"]) ids.push_back(i["id"]);
  return ids;
}

std::string CashTest::instalment(const std::string& party_id, const std::string& due,
                                 std::int64_t amount, std::int64_t no) {
  return add(models::installments(),
             {{"party_id", party_id}, {"due_date", due}, {"amount", amount}, {"no", no}})
      ->id();
}

std::vector<std::int64_t> CashTest::paid_of(const std::string& party_id) {
  db::Session session = db::SessionLocal();
  std::vector<std::int64_t> out;
  // The instalment number settles the order where two instalments fall due on the same day.
  for (const auto& row : session.query(models::installments())
                             .where("party_id", party_id)
                             .order_by("due_date")
                             .order_by("no")
                             .all()) {
    out.push_back(row->integer("paid"));
  }
  return out;
}

std::string CashTest::other_branch_drawer() {
  other_branch = add(models::branches(), {{"name", "Öteki şube"}})->id();
  return add(models::cash_accounts(), {{"name", "Öteki kasa"}, {"branch_id", other_branch}})->id();
}

json CashTest::all(const db::Table& table) {
  db::Session session = db::SessionLocal();
  json out = json::array();
  for (const auto& row : session.query(table).where("org_id", org).order_by("seq").all()) {
    out.push_back(row->to_json());
  }
  return out;
}

std::int64_t CashTest::balance(const std::string& id) {
  db::Session session = db::SessionLocal();
  services::Ctx ctx{session, org, branch, std::nullopt, "", "owner", {}};
  const auto balances = services::account_balances(ctx);
  const auto it = balances.find(id);
  // An account without an entry in the result reads as zero.
  return it == balances.end() ? 0 : it->second;
}

}  // namespace market::test
