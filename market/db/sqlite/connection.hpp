#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>

#include "market/db/connection.hpp"
#include "market/db/sqlite/dialect.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace market::db {

class WalCheckpointer;

// A connection to an SQLite database file. Opening creates the file when missing, readable
// and writable by its owner only (the journal files follow its permissions), and sets on
// the connection: WAL journal, synchronous FULL (a committed transaction is on disk before
// the reply leaves), foreign keys on, and a busy time-out of 30 s, so a writer waits up to
// 30 s for another writer before failing with the database's busy error. A write that finds
// the disk full fails with DiskFullError.
class SqliteConnection final : public Connection {
 public:
  // Throws DbError when the file cannot be opened or set up. With a `checkpointer` (which
  // must outlive the connection), the connection reports its commits to it and leaves
  // checkpoints to it rather than running them in the commit. `vfs` names the registered
  // SQLite file layer beneath the log-gathering one (empty: the system's own); DbError when
  // there is none of that name.
  explicit SqliteConnection(const std::filesystem::path& file,
                            WalCheckpointer* checkpointer = nullptr, const std::string& vfs = "");
  ~SqliteConnection() override;

  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  const Dialect& dialect() const override { return dialect_; }
  std::int64_t run(std::string_view sql, const Params& params, const RowSink* sink,
                   std::vector<std::string>* columns) override;
  void exec(std::string_view sql) override;
  bool alive() override;

 private:
  sqlite3_stmt* prepared(std::string_view sql);
  [[noreturn]] void fail(std::string_view what) const;

  SqliteDialect dialect_;
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*, TextHash, std::equal_to<>> statements_;
};

}  // namespace market::db
