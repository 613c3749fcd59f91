#include "market/db/sqlite_wal_gather.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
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

sqlite3_vfs* system_vfs(sqlite3_vfs* ours) {
  return static_cast<sqlite3_vfs*>(ours->pAppData);
}

// One open write-ahead log: the system's file, and the appends not yet written to it.
class GatheredLog {
 public:
  explicit GatheredLog(int file_size)
      : storage_(std::make_unique<std::max_align_t[]>(
            (static_cast<std::size_t>(file_size) + sizeof(std::max_align_t) - 1) /
            sizeof(std::max_align_t))) {}

  sqlite3_file* file() { return reinterpret_cast<sqlite3_file*>(storage_.get()); }

  int write(const void* bytes, int size, sqlite3_int64 offset) {
    const auto* from = static_cast<const char*>(bytes);
    if (const int rc = gather(from, size, offset); rc != SQLITE_OK) return rc;
    // SQLite writes a frame's header, then its page. Once the page of a commit's last frame
    // is gathered, the commit goes to the file: without a sync at every commit (a lower
    // `synchronous`) SQLite shows the frames to other connections right after writing them.
    const bool page_of_commit = ends_commit_;
    ends_commit_ = size == FRAME_HEADER && commit_size_of(from) != 0;
    if (ends_commit_) {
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

  // The database's size in pages after the commit that a frame header ends, 0 for a frame
  // in the middle of a transaction (bytes 4 to 7, big-endian).
  static std::uint32_t commit_size_of(const char* header) {
    const auto* b = reinterpret_cast<const unsigned char*>(header);
    return std::uint32_t{b[4]} << 24 | std::uint32_t{b[5]} << 16 | std::uint32_t{b[6]} << 8 |
           std::uint32_t{b[7]};
  }

  std::unique_ptr<std::max_align_t[]> storage_;
  std::string pending_;
  sqlite3_int64 pending_at_ = 0;
  bool ends_commit_ = false;               // the last write was the header of a commit frame
  sqlite3_int64 last_commit_header_ = -1;  // where the latest commit frame's header went
};

// What SQLite holds for a log opened through this layer.
struct LogHandle {
  sqlite3_file base;
  GatheredLog* log;
};

GatheredLog& log_of(sqlite3_file* file) {
  return *reinterpret_cast<LogHandle*>(file)->log;
}

sqlite3_file* system_file(sqlite3_file* file) {
  return log_of(file).file();
}

int log_close(sqlite3_file* file) {
  GatheredLog* log = &log_of(file);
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

int log_lock(sqlite3_file* file, int level) {
  return system_file(file)->pMethods->xLock(system_file(file), level);
}

int log_unlock(sqlite3_file* file, int level) {
  return system_file(file)->pMethods->xUnlock(system_file(file), level);
}

int log_check_reserved_lock(sqlite3_file* file, int* reserved) {
  return system_file(file)->pMethods->xCheckReservedLock(system_file(file), reserved);
}

int log_file_control(sqlite3_file* file, int op, void* argument) {
  return system_file(file)->pMethods->xFileControl(system_file(file), op, argument);
}

int log_sector_size(sqlite3_file* file) {
  return system_file(file)->pMethods->xSectorSize(system_file(file));
}

int log_device_characteristics(sqlite3_file* file) {
  return system_file(file)->pMethods->xDeviceCharacteristics(system_file(file));
}

// Version 1: a log is never mapped into memory and holds no shared-memory index (the
// database file does).
const sqlite3_io_methods LOG_METHODS = {1,
                                        log_close,
                                        log_read,
                                        log_write,
                                        log_truncate,
                                        log_sync,
                                        log_file_size,
                                        log_lock,
                                        log_unlock,
                                        log_check_reserved_lock,
                                        log_file_control,
                                        log_sector_size,
                                        log_device_characteristics,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};

int open_file(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out_flags) {
  sqlite3_vfs* system = system_vfs(vfs);
  // Every other file is the system's own, in the memory SQLite gave for it.
  if ((flags & SQLITE_OPEN_WAL) == 0) return system->xOpen(system, name, file, flags, out_flags);
  auto log = std::make_unique<GatheredLog>(system->szOsFile);
  file->pMethods = nullptr;
  const int rc = system->xOpen(system, name, log->file(), flags, out_flags);
  if (rc != SQLITE_OK) {
    if (log->file()->pMethods) log->file()->pMethods->xClose(log->file());
    return rc;
  }
  auto* handle = reinterpret_cast<LogHandle*>(file);
  handle->log = log.release();
  handle->base.pMethods = &LOG_METHODS;
  return SQLITE_OK;
}

// The system's own for everything but opening a file.
sqlite3_vfs make_vfs(sqlite3_vfs* system) {
  sqlite3_vfs vfs{};
  vfs.iVersion = 2;
  vfs.szOsFile = std::max(system->szOsFile, static_cast<int>(sizeof(LogHandle)));
  vfs.mxPathname = system->mxPathname;
  vfs.zName = NAME;
  vfs.pAppData = system;
  vfs.xOpen = open_file;
  vfs.xDelete = [](sqlite3_vfs* v, const char* name, int sync_dir) {
    return system_vfs(v)->xDelete(system_vfs(v), name, sync_dir);
  };
  vfs.xAccess = [](sqlite3_vfs* v, const char* name, int flags, int* result) {
    return system_vfs(v)->xAccess(system_vfs(v), name, flags, result);
  };
  vfs.xFullPathname = [](sqlite3_vfs* v, const char* name, int size, char* out) {
    return system_vfs(v)->xFullPathname(system_vfs(v), name, size, out);
  };
  vfs.xDlOpen = [](sqlite3_vfs* v, const char* name) {
    return system_vfs(v)->xDlOpen(system_vfs(v), name);
  };
  vfs.xDlError = [](sqlite3_vfs* v, int size, char* out) {
    system_vfs(v)->xDlError(system_vfs(v), size, out);
  };
  vfs.xDlSym = [](sqlite3_vfs* v, void* library, const char* symbol) {
    return system_vfs(v)->xDlSym(system_vfs(v), library, symbol);
  };
  vfs.xDlClose = [](sqlite3_vfs* v, void* library) {
    system_vfs(v)->xDlClose(system_vfs(v), library);
  };
  vfs.xRandomness = [](sqlite3_vfs* v, int size, char* out) {
    return system_vfs(v)->xRandomness(system_vfs(v), size, out);
  };
  vfs.xSleep = [](sqlite3_vfs* v, int microseconds) {
    return system_vfs(v)->xSleep(system_vfs(v), microseconds);
  };
  vfs.xCurrentTime = [](sqlite3_vfs* v, double* now) {
    return system_vfs(v)->xCurrentTime(system_vfs(v), now);
  };
  vfs.xGetLastError = [](sqlite3_vfs* v, int size, char* out) {
    return system_vfs(v)->xGetLastError(system_vfs(v), size, out);
  };
  vfs.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* now) {
    return system_vfs(v)->xCurrentTimeInt64(system_vfs(v), now);
  };
  return vfs;
}

}  // namespace

const char* wal_gathering_vfs() {
  static sqlite3_vfs vfs = make_vfs(sqlite3_vfs_find(nullptr));
  static const bool registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
  return registered ? NAME : nullptr;
}

}  // namespace market::db
