#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "market/config.hpp"

namespace market::app {

// The lock file in the data folder. It is never removed: a process that opened it before the
// removal could lock the old file while another locks a new one.
inline constexpr std::string_view LOCK_FILE = "market.lock";

// One data folder, one server: the exclusive claim of one open lock file on the data folder,
// taken before the server opens its database and held until the object goes away or the
// process ends (an exclusive flock(2), so the system drops it with the process, however the
// process ended; nothing is left behind that a later start would have to clear). A second claim
// fails while the first is held, from another process or from this one. The file is not
// inherited by programs the process starts.
//
// The file also tells a launcher that finds the folder taken where its holder serves: the
// holder's process id and, once recorded, its port, as a JSON object {"pid", "port"}.
//
// Use from one thread at a time.
class DataDirLock {
 public:
  // Claims the folder `data_dir` (which must exist) without waiting; nothing when another claim
  // holds it. Throws std::system_error when the lock file cannot be opened or locked otherwise.
  static std::optional<DataDirLock> try_take(const std::filesystem::path& data_dir);

  // Claims the folder like try_take, but throws std::runtime_error with the Turkish refusal
  // (`held_folder_message`) when another claim holds it.
  static DataDirLock take(const std::filesystem::path& data_dir);

  // Records the port this process serves on, for a launcher that finds the folder taken.
  // Throws std::system_error when the file cannot be written.
  void record_port(int port);

  // Leaves the claim to the end of the process: the destructor no longer releases it, so it is
  // still held while the process-wide database closes after main returns.
  void keep_until_exit() { keep_ = true; }

  DataDirLock(DataDirLock&& other) noexcept;
  DataDirLock& operator=(DataDirLock&& other) noexcept;
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;
  ~DataDirLock();

 private:
  explicit DataDirLock(int fd);
  void release();
  void write_record(std::optional<int> port);

  int fd_ = -1;
  bool keep_ = false;
};

// What the holder of a folder's lock recorded.
struct LockRecord {
  long long pid = 0;
  std::optional<int> port;
};

// The record in the lock file of `data_dir`; nothing when there is no readable record (no file,
// an empty one, or one its holder is writing at this moment). The record of a holder that has
// ended stays until the next holder replaces it, so it is meaningful only while the folder is
// taken. Never throws but std::bad_alloc.
std::optional<LockRecord> read_lock_record(const std::filesystem::path& data_dir);

// "Veri klasörü <folder> başka bir Tavilor Vododa sunucusu tarafından kullanılıyor (süreç
// <pid>); aynı veri klasöründe ikinci bir sunucu başlatılamaz." (the part in brackets only when
// the holder's process id is recorded).
std::string held_folder_message(const std::filesystem::path& data_dir);

// Whether a server with these settings must hold its data folder's lock: every shop computer's
// server, and any server on SQLite. A cloud server on PostgreSQL does not: several of them may
// share one database and one folder.
bool needs_data_dir_lock(const Settings& settings);

}  // namespace market::app
