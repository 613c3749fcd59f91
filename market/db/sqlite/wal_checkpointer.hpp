#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace market::db {

// Copies an SQLite database's write-ahead log back into the database file on a thread of
// its own, once the log holds `CHECKPOINT_FRAMES` pages, instead of inside the commit that
// filled it: SQLite's own checkpoint runs in the committing connection every 1,000 pages,
// so one sale in some twenty waited for the copy and the sync of the database file, and
// with several tills the sales queued behind it too. A longer log holds fewer distinct
// pages per page logged (a sale rewrites the same index pages), so each copy costs less in
// all and disturbs the sales beside it less often; the log then takes up to some 16 MB. The
// checkpoint is SQLite's passive one: it never blocks a writer or a reader and copies what no
// reader still needs; the next commit that finds the log long again asks once more. Under writes
// without a pause the passive checkpoint never catches up with the log, which then grows; past
// `LONG_LOG` pages the committing connection checkpoints itself as SQLite would, so the log
// restarts from its beginning. Connections that report their commits (`committed`) turn SQLite's
// automatic checkpoint off. Thread-safe; destroying it waits for a checkpoint under way.
class WalCheckpointer {
 public:
  static constexpr int CHECKPOINT_FRAMES = 4000;
  static constexpr int LONG_LOG = 5 * CHECKPOINT_FRAMES;

  // `vfs` as for SqliteConnection.
  explicit WalCheckpointer(std::filesystem::path file, std::string vfs = "");
  ~WalCheckpointer();
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;

  // From a connection that has just committed, with the pages its log now holds; true when
  // that connection is to checkpoint the log itself.
  bool committed(int frames_in_log);
  // How many checkpoints have completed so far.
  std::uint64_t checkpoints() const;

 private:
  void run();

  std::filesystem::path file_;
  std::string vfs_;
  mutable std::mutex lock_;
  std::condition_variable wake_;
  bool due_ = false;
  bool stopping_ = false;
  std::uint64_t checkpoints_ = 0;
  std::thread thread_;
};

}  // namespace market::db
