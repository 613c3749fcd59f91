#include "market/db/sqlite/wal_checkpointer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "market/db/sqlite/connection.hpp"
#include "tests/support/temp_dir.hpp"

namespace market::db {
namespace {

// Commits that fill the log past the threshold get it copied into the database file by the
// checkpointer's own thread, and every committed row is there.
TEST(WalCheckpointer, AFullLogIsCopiedIntoTheDatabaseAndNothingIsLost) {
  test::TempDir dir;
  const std::filesystem::path file = dir.path() / "shop.db";
  WalCheckpointer checkpointer(file);
  SqliteConnection writer(file, &checkpointer);
  // No sync at every commit: what is tested is where the pages go, not the disk.
  writer.exec("PRAGMA synchronous=OFF");
  writer.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, body BLOB)");
  const int commits = WalCheckpointer::CHECKPOINT_FRAMES + 200;
  for (int i = 0; i < commits; ++i) {
    writer.exec("BEGIN IMMEDIATE");
    writer.exec("INSERT INTO t(body) VALUES (zeroblob(4000))");
    writer.exec("COMMIT");
  }
  const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (checkpointer.checkpoints() == 0 && std::chrono::steady_clock::now() < patience) {
    std::this_thread::yield();
  }
  ASSERT_GE(checkpointer.checkpoints(), 1u);
  // A row takes a page, and its commit logs at most that page and the one above it: the
  // first copy alone brings half the threshold's pages into the database file, and this
  // asks for half of that.
  EXPECT_GE(std::filesystem::file_size(file),
            static_cast<std::uintmax_t>(WalCheckpointer::CHECKPOINT_FRAMES / 4) * 4096);
  EXPECT_EQ(writer.query("SELECT count(*) FROM t").scalar().as_int(), commits);
  EXPECT_EQ(writer.query("PRAGMA integrity_check").scalar().as_text(), "ok");
}

TEST(WalCheckpointer, OnlyAVeryLongLogIsLeftToTheCommittingConnection) {
  test::TempDir dir;
  WalCheckpointer checkpointer(dir.path() / "shop.db");
  EXPECT_FALSE(checkpointer.committed(WalCheckpointer::CHECKPOINT_FRAMES - 1));
  EXPECT_FALSE(checkpointer.committed(WalCheckpointer::LONG_LOG - 1));
  EXPECT_TRUE(checkpointer.committed(WalCheckpointer::LONG_LOG));
}

}  // namespace
}  // namespace market::db
