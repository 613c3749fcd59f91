#include "market/db/sqlite_wal_gather.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "market/db/sqlite_connection.hpp"
#include "tests/support/temp_dir.hpp"

namespace market::db {
namespace {

// A second look at the file through SQLite's own layer: what it sees is on the file, not in
// any buffer of the connection that wrote it.
std::int64_t rows_seen_by_the_system_layer(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* count = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM t", -1, &count, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_step(count), SQLITE_ROW);
  const std::int64_t rows = sqlite3_column_int64(count, 0);
  sqlite3_finalize(count);
  sqlite3_close(db);
  return rows;
}

std::string text_of(const Value& value) {
  return value.as_text();
}

class WalGathering : public ::testing::Test {
 protected:
  void SetUp() override {
    connection.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, body TEXT)");
    // A page cache of a few pages makes a large transaction spill pages into the log before
    // its commit and read them back from there.
    connection.exec("PRAGMA cache_size=8");
  }
  void insert(int from, int to) {
    for (int i = from; i < to; ++i) {
      connection.run("INSERT INTO t(id, body) VALUES (?, ?)",
                     {Value(std::int64_t{i}), Value(std::string(500, 'a' + i % 26))}, nullptr,
                     nullptr);
    }
  }

  test::TempDir dir;
  std::filesystem::path file = dir.path() / "shop.db";
  SqliteConnection connection{file};
};

TEST_F(WalGathering, ACommitIsOnTheFileWhenItReturnsHoweverLargeItWas) {
  connection.exec("BEGIN IMMEDIATE");
  insert(0, 10);
  connection.exec("COMMIT");
  EXPECT_EQ(rows_seen_by_the_system_layer(file), 10);
  // Some 3 MB: spilled into the log, read back, and gathered past the largest piece.
  connection.exec("BEGIN IMMEDIATE");
  insert(10, 6000);
  const Value total = connection.query("SELECT sum(length(body)) FROM t", {}).scalar();
  EXPECT_EQ(total.as_int(), 6000 * 500);
  connection.exec("COMMIT");
  EXPECT_EQ(rows_seen_by_the_system_layer(file), 6000);
  EXPECT_EQ(text_of(connection.query("PRAGMA integrity_check", {}).scalar()), "ok");
}

TEST_F(WalGathering, WithoutASyncAtCommitOtherConnectionsStillFindEveryCommit) {
  connection.exec("PRAGMA synchronous=OFF");
  for (int i = 0; i < 5; ++i) {
    connection.exec("BEGIN IMMEDIATE");
    insert(i * 100, i * 100 + 100);
    connection.exec("COMMIT");
    EXPECT_EQ(rows_seen_by_the_system_layer(file), (i + 1) * 100);
  }
}

TEST_F(WalGathering, ARolledBackTransactionLeavesNothingAndTheNextCommitStands) {
  connection.exec("BEGIN IMMEDIATE");
  insert(0, 6000);
  connection.exec("ROLLBACK");
  EXPECT_EQ(rows_seen_by_the_system_layer(file), 0);
  connection.exec("BEGIN IMMEDIATE");
  insert(0, 3);
  connection.exec("COMMIT");
  EXPECT_EQ(rows_seen_by_the_system_layer(file), 3);
  connection.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  EXPECT_EQ(rows_seen_by_the_system_layer(file), 3);
  EXPECT_EQ(text_of(connection.query("PRAGMA integrity_check", {}).scalar()), "ok");
}

}  // namespace
}  // namespace market::db
