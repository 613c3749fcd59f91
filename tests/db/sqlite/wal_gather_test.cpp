#include "market/db/sqlite/wal_gather.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <charconv>
#include <optional>
#include <string>
#include <tuple>

#include "market/db/error.hpp"
#include "market/db/sqlite/connection.hpp"
#include "tests/support/forked_child.hpp"
#include "tests/support/temp_dir.hpp"

namespace market::db {
namespace {

// A second look at the file through SQLite's own layer: what it sees is on the file, not in
// any buffer of the connection that wrote it. The first value `sql` gives, or SQLite's error.
std::string seen_by_the_system_layer(const std::filesystem::path& file, const char* sql) {
  sqlite3* db = nullptr;
  std::string seen;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    seen = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  } else {
    seen = std::string("error: ") + sqlite3_errmsg(db);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return seen;
}

// -1 when the rows cannot be counted.
std::int64_t rows_seen_by_the_system_layer(const std::filesystem::path& file) {
  const std::string seen = seen_by_the_system_layer(file, "SELECT count(*) FROM t");
  std::int64_t rows = -1;
  std::from_chars(seen.data(), seen.data() + seen.size(), rows);
  return rows;
}

std::string integrity_seen_by_the_system_layer(const std::filesystem::path& file) {
  return seen_by_the_system_layer(file, "PRAGMA integrity_check");
}

std::string text_of(const Value& value) {
  return value.as_text();
}

void insert_rows(SqliteConnection& connection, int from, int to) {
  for (int i = from; i < to; ++i) {
    connection.run("INSERT INTO t(id, body) VALUES (?, ?)",
                   {Value(std::int64_t{i}), Value(std::string(500, 'a' + i % 26))}, nullptr,
                   nullptr);
  }
}

// A missing body ends the whole transaction, as a full disk would.
void create_table(const std::filesystem::path& file) {
  SqliteConnection connection{file};
  connection.exec(
      "CREATE TABLE t(id INTEGER PRIMARY KEY, body TEXT NOT NULL ON CONFLICT ROLLBACK)");
}

// Commits rows [from, to) on a connection of its own.
void commit_rows(const std::filesystem::path& file, int from, int to) {
  SqliteConnection connection{file};
  connection.exec("BEGIN IMMEDIATE");
  insert_rows(connection, from, to);
  connection.exec("COMMIT");
}

class WalGathering : public ::testing::Test {
 protected:
  void SetUp() override {
    connection.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, body TEXT)");
    // A page cache of a few pages makes a large transaction spill pages into the log before
    // its commit and read them back from there.
    connection.exec("PRAGMA cache_size=8");
  }
  void insert(int from, int to) { insert_rows(connection, from, to); }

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

// How a transaction that spilled into the log ends without committing, where the writer
// that comes after it runs, and what the connection that rolled back does next with its log.
enum class Ending { rollback, failed_statement };
enum class Neighbour { connection, process };
enum class NextUse { read, write, close };

class AfterARollback : public testing::TestWithParam<std::tuple<Ending, Neighbour, NextUse>> {
 protected:
  Ending ending() const { return std::get<0>(GetParam()); }
  Neighbour neighbour() const { return std::get<1>(GetParam()); }
  NextUse next_use() const { return std::get<2>(GetParam()); }

  test::TempDir dir;
  std::filesystem::path file = dir.path() / "shop.db";
};

TEST_P(AfterARollback, TheRolledBackBytesNeverOverwriteAnotherWritersCommit) {
  create_table(file);
  // The other process is forked while no database is open here.
  std::optional<test::ForkedChild> other;
  if (neighbour() == Neighbour::process) {
    other.emplace([&](test::ChildChannel& parent) {
      if (!parent.wait_for_go()) return 1;
      commit_rows(file, 0, 2000);
      return 0;
    });
  }
  std::optional<SqliteConnection> first(std::in_place, file);
  first->exec("PRAGMA cache_size=8");
  first->exec("BEGIN IMMEDIATE");
  insert_rows(*first, 5000, 6000);  // spilled into the log
  if (ending() == Ending::rollback) {
    first->exec("ROLLBACK");
  } else {
    EXPECT_THROW(first->exec("INSERT INTO t(id, body) VALUES (7000, NULL)"), DbError);
  }

  if (other) {
    other->go();
    ASSERT_EQ(other->wait(), 0);
  } else {
    commit_rows(file, 0, 2000);
  }
  std::int64_t expected = 2000;
  switch (next_use()) {
    case NextUse::read:
      EXPECT_EQ(first->query("SELECT count(*) FROM t", {}).scalar().as_int(), 2000);
      break;
    case NextUse::write:
      first->exec("BEGIN IMMEDIATE");
      insert_rows(*first, 7000, 7001);
      first->exec("COMMIT");
      expected = 2001;
      break;
    case NextUse::close:
      break;
  }
  first.reset();
  EXPECT_EQ(integrity_seen_by_the_system_layer(file), "ok");
  EXPECT_EQ(rows_seen_by_the_system_layer(file), expected);
}

std::string case_name(const testing::TestParamInfo<AfterARollback::ParamType>& info) {
  static const char* const next_use[] = {"Reads", "Writes", "Closes"};
  const auto [ending, neighbour, use] = info.param;
  return std::string(ending == Ending::rollback ? "Rollback" : "FailedStatement") + "_" +
         (neighbour == Neighbour::connection ? "AnotherConnectionCommits"
                                             : "AnotherProcessCommits") +
         "_ThenTheFirstConnection" + next_use[static_cast<int>(use)];
}

INSTANTIATE_TEST_SUITE_P(
    WalGathering, AfterARollback,
    testing::Combine(testing::Values(Ending::rollback, Ending::failed_statement),
                     testing::Values(Neighbour::connection, Neighbour::process),
                     testing::Values(NextUse::read, NextUse::write, NextUse::close)),
    case_name);

// A commit reported done survives the end of its process whatever the connection's
// `synchronous`, also when the commit rewrote frames it had spilled into the log before
// (SQLite then rewrites their headers last).
class ACommitReportedDone : public testing::TestWithParam<const char*> {};

TEST_P(ACommitReportedDone, SurvivesTheSuddenEndOfItsProcess) {
  test::TempDir dir;
  const std::filesystem::path file = dir.path() / "shop.db";
  create_table(file);
  test::ForkedChild writer([&](test::ChildChannel& parent) {
    SqliteConnection connection{file};
    connection.exec(std::string("PRAGMA synchronous=") + GetParam());
    connection.exec("PRAGMA cache_size=8");
    connection.exec("BEGIN IMMEDIATE");
    insert_rows(connection, 0, 1500);
    connection.exec("UPDATE t SET body = upper(body)");
    connection.exec("COMMIT");
    parent.tell("committed");
    ::pause();
    return 0;
  });
  ASSERT_EQ(writer.next_line(), "committed");
  writer.kill();
  EXPECT_EQ(integrity_seen_by_the_system_layer(file), "ok");
  EXPECT_EQ(rows_seen_by_the_system_layer(file), 1500);
  EXPECT_EQ(seen_by_the_system_layer(file, "SELECT count(*) FROM t WHERE body = upper(body)"),
            "1500");
}

INSTANTIATE_TEST_SUITE_P(WalGathering, ACommitReportedDone,
                         testing::Values("OFF", "NORMAL", "FULL"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string("Synchronous") + info.param;
                         });

}  // namespace
}  // namespace market::db
