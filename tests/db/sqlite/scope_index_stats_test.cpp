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
  const char* index;  // the index the read must go through
};

TEST_P(ScopeIndexStatsTest, ReadsOfOneShopGoThroughTheIndexThatNarrowsNotTheOrganisations) {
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
  };
  for (const PlannedRead& read : reads) {
    const std::string plan = plan_of(read.sql);
    EXPECT_NE(plan.find(read.index), std::string::npos) << read.what << ":\n" << plan;
    EXPECT_EQ(plan.find("USE TEMP B-TREE FOR ORDER BY"), std::string::npos) << read.what;
  }
}

TEST_P(ScopeIndexStatsTest, ASecondStartFindsTheStatementsInPlaceAndChangesNothing) {
  const auto stats = [&] {
    Session s(local());
    return s.select("SELECT \"tbl\", \"idx\", \"stat\" FROM \"sqlite_stat1\" ORDER BY \"idx\"")
        .rows;
  };
  const auto first = stats();
  ASSERT_FALSE(first.empty());
  init_db(local());
  EXPECT_EQ(stats(), first);
}

INSTANTIATE_TEST_SUITE_P(Storage, ScopeIndexStatsTest, testing::Values(test::Backend::sqlite),
                         test::backend_name);

}  // namespace
}  // namespace market::db
