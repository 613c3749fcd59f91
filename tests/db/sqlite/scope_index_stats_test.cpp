/*
 * Asks SQLite how it would run typical reads of one organisation and branch, and checks that each
 * plan names the index expected for it. The fixture turns a statement into plan text, and the
 * first test searches that text for every entry of its table. The second test runs init_db again
 * on the same database and compares the planner's statistics, kept in sqlite_stat1, before and
 * after. It needs those statistics to be there already when its body starts.
 */
#include "market/db/sqlite/scope_index_stats.hpp"

#include <gtest/gtest.h>

#include <string>

#include "market/db/migrate.hpp"
#include "market/db/session.hpp"
#include "tests/support/databases.hpp"

namespace market::db {
namespace {

// The shop computer's database: the planner is only told how little the organisation and
// branch narrow, so these checks need no rows.
class ScopeIndexStatsTest : public test::DatabaseTest {
 protected:
  // EXPLAIN QUERY PLAN compiles the statement without running it. The readable description of a
  // step is the last column of its row, so the result holds one step per line.
  std::string plan_of(const std::string& sql) {
    Session s(local());
    std::string plan;
    for (const auto& row : s.select("EXPLAIN QUERY PLAN " + sql).rows) {
      plan += row.back().as_text() + "\n";
    }
    return plan;
  }
};

struct PlannedRead {
  const char* what;
  const char* sql;
  // Matched as a substring of the plan. An entry that starts with COVERING INDEX also demands that
  // the index alone answers the query, without visiting the table.
  const char* index;  // the index the read must go through
};

TEST_P(ScopeIndexStatsTest, ReadsOfOneShopGoThroughTheIndexThatNarrowsNotTheOrganisations) {
  // Dates are compared as text: '2026-11-08T99' sorts after '2026-11-08T23:59' and before
  // '2026-11-09', so that bound takes in the whole day.
  const PlannedRead reads[] = {
      {"a document's lines",
       "SELECT * FROM \"doc_lines\" WHERE \"org_id\" = 'o' AND \"deleted\" = 0 AND \"doc_id\" = "
       "'d'",
       "ix_doc_lines_doc_id"},
      {"the lines of the open customer orders",
       "SELECT l.\"product_id\", SUM(l.\"qty\") FROM \"doc_lines\" l JOIN \"documents\" d ON "
       "d.\"id\" "
       "= l.\"doc_id\" WHERE l.\"org_id\" = 'o' AND l.\"deleted\" = 0 AND d.\"deleted\" = 0 AND "
       "d.\"doc_type\" = 'siparis' AND d.\"branch_id\" = 'b' GROUP BY l.\"product_id\"",
       "ix_doc_lines_doc_id"},
      {"the newest stock movements",
       "SELECT * FROM \"stock_moves\" WHERE \"org_id\" = 'o' AND \"deleted\" = 0 ORDER BY \"date\" "
       "DESC, \"created_at\" DESC LIMIT 500",
       "ix_stock_moves_org_date"},
      {"the balances of the cash accounts",
       "SELECT \"account_id\", SUM(\"amount\") FROM \"cash_moves\" WHERE \"org_id\" = 'o' AND "
       "\"deleted\" = 0 GROUP BY \"account_id\"",
       "COVERING INDEX ix_cash_moves_org_account"},
      {"the balances of the cash accounts at the end of a day",
       "SELECT \"account_id\", SUM(\"amount\") FROM \"cash_moves\" WHERE \"org_id\" = 'o' AND "
       "\"deleted\" = 0 AND \"date\" <= '2026-11-08T99' GROUP BY \"account_id\"",
       "COVERING INDEX ix_cash_moves_org_account"},
      {"the documents waiting for the plant-protection report",
       "SELECT COUNT(*) FROM \"documents\" WHERE \"org_id\" = 'o' AND \"deleted\" = 0 AND "
       "(\"branch_id\" = 'b' OR \"branch_id\" IS NULL) AND \"status\" <> 'iptal' AND "
       "\"bku_status\" IN ('bekliyor', 'iptal_bekliyor')",
       "ix_documents_org_bku"},
      {"the documents waiting for the fertiliser report only",
       "SELECT COUNT(*) FROM \"documents\" WHERE \"org_id\" = 'o' AND \"deleted\" = 0 AND "
       "(\"branch_id\" = 'b' OR \"branch_id\" IS NULL) AND \"status\" <> 'iptal' AND "
       "\"gts_status\" = 'bekliyor' AND \"bku_status\" <> 'bekliyor' AND \"bku_status\" <> "
       "'iptal_bekliyor'",
       "ix_documents_org_gts"},
      {"the lots near their expiry date",
       "SELECT \"skt\", \"product_id\", \"lot\", SUM(\"qty\") FROM \"stock_lot_sums\" WHERE "
       "\"org_id\" = 'o' AND \"skt\" > '' AND \"skt\" <= '2027-02-06' AND \"branch_id\" = 'b' "
       "GROUP BY \"skt\", \"product_id\", \"warehouse_id\", \"lot\"",
       "COVERING INDEX ix_stock_lot_sums_skt"},
      {"the stock of a page of products, not read through the expiry index",
       "SELECT \"product_id\", SUM(\"qty\") FROM \"stock_lot_sums\" WHERE \"org_id\" = 'o' AND "
       "\"product_id\" IN ('p1', 'p2', 'p3', 'p4', 'p5', 'p6', 'p7', 'p8', 'p9', 'p10', 'p11', "
       "'p12') AND \"branch_id\" = 'b' GROUP BY \"product_id\"",
       "ix_stock_lot_sums_branch"},
  };
  for (const PlannedRead& read : reads) {
    const std::string plan = plan_of(read.sql);
    EXPECT_NE(plan.find(read.index), std::string::npos) << read.what << ":\n" << plan;
    // SQLite reports this step when it must sort the rows itself. For the stock movements that
    // would mean reading every matching row before LIMIT 500 could cut them off. A temporary tree
    // for GROUP BY is still allowed.
    EXPECT_EQ(plan.find("USE TEMP B-TREE FOR ORDER BY"), std::string::npos) << read.what;
  }
}

TEST_P(ScopeIndexStatsTest, ASecondStartFindsTheStatementsInPlaceAndChangesNothing) {
  // Sorted by index name, so the order in which the rows are stored does not affect the
  // comparison.
  const auto stats = [&] {
    Session s(local());
    return s.select("SELECT \"tbl\", \"idx\", \"stat\" FROM \"sqlite_stat1\" ORDER BY \"idx\"")
        .rows;
  };
  const auto first = stats();
  // Two empty lists would be equal too, and the comparison below would prove nothing.
  ASSERT_FALSE(first.empty());
  init_db(local());
  EXPECT_EQ(stats(), first);
}

INSTANTIATE_TEST_SUITE_P(Storage, ScopeIndexStatsTest, testing::Values(test::Backend::sqlite),
                         test::backend_name);

}  // namespace
}  // namespace market::db
