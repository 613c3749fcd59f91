/*
 * Checks that a push batch is a consistent view of the database while another thread writes. A
 * writer commits pairs of rows, one in each of two tables, while the main thread keeps reading
 * batches, and each batch must hold both rows of a pair or neither. The test runs on SQLite and on
 * PostgreSQL.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "market/db/migrate.hpp"
#include "market/db/models/master.hpp"
#include "market/db/session.hpp"
#include "market/services/sync/client_push.hpp"
#include "tests/support/databases.hpp"

namespace market::services {
namespace {

using nlohmann::json;
namespace models = db::models;

// The names of the rows of `table` in `batch`.
std::multiset<std::string> names_in(const services::PushBatch& batch, const std::string& table) {
  // A multiset keeps repeated names, so a row that turned up twice in one table would also show as
  // a difference.
  std::multiset<std::string> out;
  for (const json& change : batch.changes) {
    if (change["table"] == table) out.insert(change["row"]["name"].get<std::string>());
  }
  return out;
}

class PushBatch : public ::testing::TestWithParam<test::Backend> {};

TEST_P(PushBatch, AWriteCommittingWhileTheBatchIsReadIsWhollyInItOrWhollyAfterIt) {
  // Without a server address the PostgreSQL run fails instead of being skipped, so missing set-up
  // cannot pass for success.
  if (GetParam() == test::Backend::postgres && test::postgres_server_url().empty()) {
    GTEST_FAIL() << "MARKET_TEST_DATABASE_URL is not set";
  }
  test::ScratchDatabase scratch(GetParam());
  db::Database& shop = scratch.open(false);
  db::init_db(shop);
  // Each write touches a table read early and one read late in a batch.
  constexpr int WRITES = 400;
  std::atomic<bool> writing = true;
  std::thread till([&] {
    for (int i = 0; i < WRITES; ++i) {
      db::Session session(shop);
      // Both rows share one name and one commit. The 800 rows in all stay below the 2000 changes
      // of a full batch, so the size limit cannot split a pair.
      for (const db::Table* table : {&models::categories(), &models::price_lists()}) {
        db::RowPtr row = db::Row::create(*table);
        row->set("org_id", "o1");
        row->set("name", "yazma " + std::to_string(i));
        session.add(row);
      }
      session.commit();
    }
    writing = false;
  });
  int batches = 0;
  int torn = 0;
  while (writing) {
    db::Session session(shop);
    const services::PushBatch batch = read_push_batch(session);
    ++batches;
    // A batch with "yazma 7" among the categories but not among the price lists was read partly
    // before and partly after that commit.
    if (names_in(batch, "categories") != names_in(batch, "price_lists")) ++torn;
  }
  // The writer uses shop and writing by reference, so it must have finished before the database is
  // closed.
  till.join();
  EXPECT_EQ(torn, 0) << torn << " of " << batches << " batches held half a write";
  scratch.close();
}

INSTANTIATE_TEST_SUITE_P(Backends, PushBatch,
                         ::testing::Values(test::Backend::sqlite, test::Backend::postgres),
                         test::backend_name);

}  // namespace
}  // namespace market::services
