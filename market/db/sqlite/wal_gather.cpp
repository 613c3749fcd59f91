#include "market/db/sqlite/wal_gather.hpp"

#include "market/db/sqlite/passing_vfs.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace market::db {
namespace {

constexpr const char* NAME = "market-wal-gather";
// A transaction larger than this (an import) is written as it goes.
constexpr std::size_t MOST_GATHERED = 1 << 20;
// The header before every page in a log.
constexpr int FRAME_HEADER = 24;
// SQLite's own Unix layer writes fewer than 128 KiB in one call.
constexpr std::size_t WRITE_PIECE = 120 * 1024;

// Slot 0 of the log index's locks: held by the connection that writes, from the start of its
// write transaction to its end (commit or not).
constexpr int WRITE_LOCK = 0;

// Room for one open file of the system's layer.
class SystemFile {
 public:
  explicit SystemFile(int size)
      : storage_(std::make_unique<std::max_align_t[]>(
            (static_cast<std::size_t>(size) + sizeof(std::max_align_t) - 1) /
            sizeof(std::max_align_t))) {}

  sqlite3_file* get() { return reinterpret_cast<sqlite3_file*>(storage_.get()); }

 private:
  std::unique_ptr<std::max_align_t[]> storage_;
};

// The database's size in pages after the commit that a frame header ends, 0 for a frame in
// the middle of a transaction (bytes 4 to 7, big-endian).
std::uint32_t commit_size_of(const char* header) {
  const auto* b = reinterpret_cast<const unsigned char*>(header);
  return std::uint32_t{b[4]} << 24 | std::uint32_t{b[5]} << 16 | std::uint32_t{b[6]} << 8 |
         std::uint32_t{b[7]};
}

struct DatabaseFile;

// One open write-ahead log: the system's file, and the appends not yet written to it.
class GatheredLog {
 public:
  explicit GatheredLog(int file_size) : system_(file_size) {}

  DatabaseFile* database = nullptr;  // of the same connection, while both are open

  sqlite3_file* file() { return system_.get(); }

  int write(const void* bytes, int size, sqlite3_int64 offset) {
    const auto* from = static_cast<const char*>(bytes);
    if (const int rc = gather(from, size, offset); rc != SQLITE_OK) return rc;
    // SQLite writes a frame's header, then its page. Once the page of a commit's last frame
    // is gathered, the commit goes to the file: without a sync at every commit (a lower
    // `synchronous`) SQLite shows the frames to other connections right after writing them.
    const bool page_of_commit = ends_commit_;
    ends_commit_ = size == FRAME_HEADER && commit_size_of(from) != 0;
    if (ends_commit_) {
      committing_ = true;
      // A commit that overwrote frames it had spilled rewrites the headers of its frames
      // after them, the commit frame's own last: no page follows that one. Written at once,
      // a failure fails the commit as SQLite's own write would.
      const bool rewritten = offset == last_commit_header_;
      last_commit_header_ = offset;
      if (rewritten) return flush();
    }
    if (page_of_commit || pending_.size() >= MOST_GATHERED) return flush();
    return SQLITE_OK;
  }

  bool overlaps(sqlite3_int64 offset, int size) const {
    return !pending_.empty() && offset < end() && offset + size > pending_at_;
  }

  int flush() {
    int rc = SQLITE_OK;
    for (std::size_t done = 0; done < pending_.size() && rc == SQLITE_OK; done += WRITE_PIECE) {
      const std::size_t piece = std::min(WRITE_PIECE, pending_.size() - done);
      rc = file()->pMethods->xWrite(file(), pending_.data() + done, static_cast<int>(piece),
                                    pending_at_ + static_cast<sqlite3_int64>(done));
    }
    pending_.clear();
    return rc;
  }

  // Called before the connection gives up its turn to write. What is left of a commit (the
  // end of a padding that SQLite writes after its sync) is written. What a transaction that
  // did not commit gathered is dropped: SQLite hands its places in the log to the next
  // writer, perhaps another process, whose frames it must never overwrite.
  void end_transaction() {
    if (committing_) {
      flush();
    } else {
      pending_.clear();
    }
    committing_ = false;
    ends_commit_ = false;
  }

 private:
  sqlite3_int64 end() const { return pending_at_ + static_cast<sqlite3_int64>(pending_.size()); }

  int gather(const char* from, int size, sqlite3_int64 offset) {
    if (!pending_.empty() && offset == end()) {
      pending_.append(from, static_cast<std::size_t>(size));
      return SQLITE_OK;
    }
    if (const int rc = flush(); rc != SQLITE_OK) return rc;
    pending_.assign(from, static_cast<std::size_t>(size));
    pending_at_ = offset;
    return SQLITE_OK;
  }

  SystemFile system_;
  std::string pending_;
  sqlite3_int64 pending_at_ = 0;
  bool ends_commit_ = false;               // the last write was the header of a commit frame
  bool committing_ = false;                // the open write transaction has written a commit frame
  sqlite3_int64 last_commit_header_ = -1;  // where the latest commit frame's header went
};

// One open main database file: the system's file, and the log of the same connection while
// it is open.
struct DatabaseFile {
  explicit DatabaseFile(int file_size) : system(file_size) {}
  sqlite3_file* file() { return system.get(); }

  SystemFile system;
  GatheredLog* log = nullptr;
};

// What SQLite holds for a file of this layer's own: a log or a main database file.
struct Handle {
  sqlite3_file base;
  sqlite3_file* system;
  void* layer;  // the GatheredLog or the DatabaseFile
};

Handle& handle_of(sqlite3_file* file) {
  return *reinterpret_cast<Handle*>(file);
}

GatheredLog& log_of(sqlite3_file* file) {
  return *static_cast<GatheredLog*>(handle_of(file).layer);
}

DatabaseFile& database_of(sqlite3_file* file) {
  return *static_cast<DatabaseFile*>(handle_of(file).layer);
}

sqlite3_file* system_file(sqlite3_file* file) {
  return handle_of(file).system;
}

int log_close(sqlite3_file* file) {
  GatheredLog* log = &log_of(file);
  if (log->database) log->database->log = nullptr;
  const int flushed = log->flush();
  const int closed = log->file()->pMethods->xClose(log->file());
  delete log;
  return flushed != SQLITE_OK ? flushed : closed;
}

int log_read(sqlite3_file* file, void* into, int size, sqlite3_int64 offset) {
  if (log_of(file).overlaps(offset, size)) {
    if (const int rc = log_of(file).flush(); rc != SQLITE_OK) return rc;
  }
  return system_file(file)->pMethods->xRead(system_file(file), into, size, offset);
}

int log_write(sqlite3_file* file, const void* bytes, int size, sqlite3_int64 offset) {
  return log_of(file).write(bytes, size, offset);
}

int log_truncate(sqlite3_file* file, sqlite3_int64 size) {
  if (const int rc = log_of(file).flush(); rc != SQLITE_OK) return rc;
  return system_file(file)->pMethods->xTruncate(system_file(file), size);
}

int log_sync(sqlite3_file* file, int flags) {
  if (const int rc = log_of(file).flush(); rc != SQLITE_OK) return rc;
  return system_file(file)->pMethods->xSync(system_file(file), flags);
}

int log_file_size(sqlite3_file* file, sqlite3_int64* size) {
  if (const int rc = log_of(file).flush(); rc != SQLITE_OK) return rc;
  return system_file(file)->pMethods->xFileSize(system_file(file), size);
}

int database_close(sqlite3_file* file) {
  DatabaseFile* database = &database_of(file);
  if (database->log) database->log->database = nullptr;
  const int closed = system_file(file)->pMethods->xClose(system_file(file));
  delete database;
  return closed;
}

int database_shm_lock(sqlite3_file* file, int offset, int n, int flags) {
  constexpr int RELEASE = SQLITE_SHM_UNLOCK | SQLITE_SHM_EXCLUSIVE;
  GatheredLog* log = database_of(file).log;
  if (log && (flags & RELEASE) == RELEASE && offset <= WRITE_LOCK && WRITE_LOCK < offset + n) {
    log->end_transaction();
  }
  return system_file(file)->pMethods->xShmLock(system_file(file), offset, n, flags);
}

// Version 1: a log is never mapped into memory and holds no shared-memory index (the
// database file does).
constexpr sqlite3_io_methods log_methods() {
  sqlite3_io_methods methods = passing_methods<system_file>();
  methods.iVersion = 1;
  methods.xClose = log_close;
  methods.xRead = log_read;
  methods.xWrite = log_write;
  methods.xTruncate = log_truncate;
  methods.xSync = log_sync;
  methods.xFileSize = log_file_size;
  return methods;
}

// The system's own, but for watching the writer's lock of the log index.
constexpr sqlite3_io_methods database_methods() {
  sqlite3_io_methods methods = passing_methods<system_file>();
  methods.xClose = database_close;
  methods.xShmLock = database_shm_lock;
  return methods;
}

const sqlite3_io_methods LOG_METHODS = log_methods();
const sqlite3_io_methods DATABASE_METHODS = database_methods();

// Opens the system's file into `layer` and makes `file` the handle of both, with `methods`.
template <class Layer>
int open_layered(sqlite3_vfs* system, const char* name, sqlite3_file* file, int flags,
                 int* out_flags, std::unique_ptr<Layer> layer, const sqlite3_io_methods* methods) {
  file->pMethods = nullptr;
  const int rc = system->xOpen(system, name, layer->file(), flags, out_flags);
  if (rc != SQLITE_OK) {
    if (layer->file()->pMethods) layer->file()->pMethods->xClose(layer->file());
    return rc;
  }
  Handle& handle = handle_of(file);
  handle.system = layer->file();
  handle.layer = layer.release();
  handle.base.pMethods = methods;
  return SQLITE_OK;
}

int open_file(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out_flags) {
  sqlite3_vfs* system = system_vfs(vfs);
  if ((flags & SQLITE_OPEN_MAIN_DB) != 0) {
    return open_layered(system, name, file, flags, out_flags,
                        std::make_unique<DatabaseFile>(system->szOsFile), &DATABASE_METHODS);
  }
  if ((flags & SQLITE_OPEN_WAL) == 0) {
    // Every other file is the system's own, in the memory SQLite gave for it.
    return system->xOpen(system, name, file, flags, out_flags);
  }
  const int rc = open_layered(system, name, file, flags, out_flags,
                              std::make_unique<GatheredLog>(system->szOsFile), &LOG_METHODS);
  if (rc != SQLITE_OK) return rc;
  // The log learns from its connection's database file when a write transaction ends.
  sqlite3_file* database = sqlite3_database_file_object(name);
  if (database->pMethods == &DATABASE_METHODS) {
    log_of(file).database = &database_of(database);
    database_of(database).log = &log_of(file);
  }
  return SQLITE_OK;
}

// One layer above one file system layer, registered for good.
struct Layer {
  std::string name;
  sqlite3_vfs vfs;
};

}  // namespace

const char* wal_gathering_vfs(const std::string& beneath) {
  static std::mutex lock;
  // Never destroyed: SQLite may use a layer until the process ends, also while static objects
  // holding connections are destroyed at exit.
  static auto& layers = *new std::map<std::string, std::unique_ptr<Layer>>();
  std::lock_guard guard(lock);
  if (auto it = layers.find(beneath); it != layers.end()) return it->second->name.c_str();
  sqlite3_vfs* system = sqlite3_vfs_find(beneath.empty() ? nullptr : beneath.c_str());
  if (!system) return nullptr;
  auto layer = std::make_unique<Layer>();
  layer->name = beneath.empty() ? NAME : std::string(NAME) + "/" + beneath;
  // The system's own for everything but opening a file.
  layer->vfs = passing_vfs(system, layer->name.c_str(), static_cast<int>(sizeof(Handle)));
  layer->vfs.xOpen = open_file;
  if (sqlite3_vfs_register(&layer->vfs, 0) != SQLITE_OK) return nullptr;
  return layers.emplace(beneath, std::move(layer)).first->second->name.c_str();
}

}  // namespace market::db
