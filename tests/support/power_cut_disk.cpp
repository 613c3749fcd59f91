#include "tests/support/power_cut_disk.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

#include "market/db/sqlite/passing_vfs.hpp"

namespace market::test {
namespace {

// A write since the last sync, or a truncation (no bytes, `offset` the new size).
struct Change {
  sqlite3_int64 offset;
  std::optional<std::string> bytes;
};

struct FileState {
  std::string synced;
  std::vector<Change> unsynced;
};

void apply(std::string& image, const Change& change) {
  const auto at = static_cast<std::size_t>(change.offset);
  if (!change.bytes) {
    image.resize(at);
    return;
  }
  if (image.size() < at + change.bytes->size()) image.resize(at + change.bytes->size(), '\0');
  std::copy(change.bytes->begin(), change.bytes->end(), image.begin() + change.offset);
}

std::string file_contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Disk {
  std::mutex lock;
  std::map<std::string, FileState> files;
  std::uint64_t calls = 0;
  std::uint64_t cut_at = 0;  // 0: no cut planned
  bool off = false;
  std::optional<std::uint64_t> room;  // writes and truncations left before the disk is full

  // Takes room for one write or truncation; false when the disk is full. Under `lock`.
  bool take_room() {
    if (!room) return true;
    if (*room == 0) return false;
    --*room;
    return true;
  }
  std::string cut_in;  // the file whose call the cut stopped

  // Counts a write, truncation or sync of `path`; false when the power is off by now. Under
  // `lock`.
  bool powered(const std::string& path) {
    if (off) return false;
    ++calls;
    if (cut_at != 0 && calls >= cut_at) {
      off = true;
      cut_in = path;
    }
    return !off;
  }
};

Disk& disk() {
  static Disk& instance = *new Disk();  // never destroyed, as the layer outlives static objects
  return instance;
}

using db::system_vfs;

// What SQLite holds for a file this layer follows; the system's file comes right after it.
struct Handle {
  sqlite3_file base;
  sqlite3_file* system;
  const std::string* path;  // the key of its FileState; map nodes never move
};

constexpr std::size_t SYSTEM_AT = (sizeof(Handle) + alignof(std::max_align_t) - 1) /
                                  alignof(std::max_align_t) * alignof(std::max_align_t);

Handle& handle_of(sqlite3_file* file) {
  return *reinterpret_cast<Handle*>(file);
}

sqlite3_file* system_file(sqlite3_file* file) {
  return handle_of(file).system;
}

int file_write(sqlite3_file* file, const void* bytes, int size, sqlite3_int64 offset) {
  Disk& d = disk();
  std::lock_guard guard(d.lock);
  if (!d.powered(*handle_of(file).path)) return SQLITE_IOERR_WRITE;
  if (!d.take_room()) return SQLITE_FULL;
  const int rc = system_file(file)->pMethods->xWrite(system_file(file), bytes, size, offset);
  if (rc == SQLITE_OK) {
    d.files[*handle_of(file).path].unsynced.push_back(
        {offset, std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size))});
  }
  return rc;
}

int file_truncate(sqlite3_file* file, sqlite3_int64 size) {
  Disk& d = disk();
  std::lock_guard guard(d.lock);
  if (!d.powered(*handle_of(file).path)) return SQLITE_IOERR_TRUNCATE;
  if (!d.take_room()) return SQLITE_FULL;
  const int rc = system_file(file)->pMethods->xTruncate(system_file(file), size);
  if (rc == SQLITE_OK) d.files[*handle_of(file).path].unsynced.push_back({size, std::nullopt});
  return rc;
}

// The system's file is not synced: the image kept here is what the disk holds.
int file_sync(sqlite3_file* file, int) {
  Disk& d = disk();
  std::lock_guard guard(d.lock);
  if (!d.powered(*handle_of(file).path)) return SQLITE_IOERR_FSYNC;
  FileState& state = d.files[*handle_of(file).path];
  for (const Change& change : state.unsynced) apply(state.synced, change);
  state.unsynced.clear();
  return SQLITE_OK;
}

// The system's own, but for the writes, truncations and syncs this layer follows.
constexpr sqlite3_io_methods followed_methods() {
  sqlite3_io_methods methods = db::passing_methods<system_file>();
  methods.xWrite = file_write;
  methods.xTruncate = file_truncate;
  methods.xSync = file_sync;
  return methods;
}

const sqlite3_io_methods FOLLOWED_METHODS = followed_methods();

constexpr int FOLLOWED = SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL;

int open_file(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out_flags) {
  sqlite3_vfs* system = system_vfs(vfs);
  if (!name || (flags & FOLLOWED) == 0) {
    // Temporary files do not outlive their process anyway.
    return system->xOpen(system, name, file, flags, out_flags);
  }
  file->pMethods = nullptr;
  auto* system_part = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + SYSTEM_AT);
  const int rc = system->xOpen(system, name, system_part, flags, out_flags);
  if (rc != SQLITE_OK) {
    if (system_part->pMethods) system_part->pMethods->xClose(system_part);
    return rc;
  }
  Disk& d = disk();
  std::lock_guard guard(d.lock);
  auto [it, added] = d.files.try_emplace(name);
  // A file met for the first time was on the disk before, all of it.
  if (added) it->second.synced = file_contents(name);
  Handle& handle = handle_of(file);
  handle.system = system_part;
  handle.path = &it->first;
  handle.base.pMethods = &FOLLOWED_METHODS;
  return SQLITE_OK;
}

int delete_file(sqlite3_vfs* vfs, const char* name, int sync_dir) {
  Disk& d = disk();
  std::lock_guard guard(d.lock);
  if (d.off) return SQLITE_IOERR_DELETE;
  const int rc = system_vfs(vfs)->xDelete(system_vfs(vfs), name, sync_dir);
  if (rc == SQLITE_OK) d.files.erase(name);
  return rc;
}

sqlite3_vfs make_vfs(sqlite3_vfs* system) {
  sqlite3_vfs vfs =
      db::passing_vfs(system, PowerCutDisk::NAME, static_cast<int>(SYSTEM_AT) + system->szOsFile);
  vfs.xOpen = open_file;
  vfs.xDelete = delete_file;
  return vfs;
}

// Puts the synced image back where the unsynced changes touched the file, and its length.
void undo_unsynced(const std::string& path, const FileState& state) {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  if (!file) throw std::runtime_error("cannot put back " + path);
  const auto synced_size = static_cast<sqlite3_int64>(state.synced.size());
  for (const Change& change : state.unsynced) {
    const sqlite3_int64 from = std::min(change.offset, synced_size);
    const sqlite3_int64 to =
        change.bytes ? std::min(change.offset + static_cast<sqlite3_int64>(change.bytes->size()),
                                synced_size)
                     : synced_size;
    if (to <= from) continue;
    file.seekp(from);
    file.write(state.synced.data() + from, to - from);
  }
  file.close();
  if (!file) throw std::runtime_error("cannot put back " + path);
  std::filesystem::resize_file(path, state.synced.size());
}

}  // namespace

PowerCutDisk& PowerCutDisk::instance() {
  static sqlite3_vfs vfs = make_vfs(sqlite3_vfs_find(nullptr));
  static const bool registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
  if (!registered) throw std::runtime_error("cannot register the power-cut file layer");
  static PowerCutDisk layer;
  return layer;
}

void PowerCutDisk::cut_at(std::uint64_t nth_call) {
  Disk& d = disk();
  std::lock_guard guard(d.lock);
  d.calls = 0;
  d.cut_at = nth_call;
}

bool PowerCutDisk::power_is_off() const {
  Disk& d = disk();
  std::lock_guard guard(d.lock);
  return d.off;
}

std::string PowerCutDisk::cut_in() const {
  Disk& d = disk();
  std::lock_guard guard(d.lock);
  return d.cut_in;
}

void PowerCutDisk::restore_power() {
  Disk& d = disk();
  std::lock_guard guard(d.lock);
  for (auto& [path, state] : d.files) {
    undo_unsynced(path, state);
    state.unsynced.clear();
    std::filesystem::remove(path + "-shm");
  }
  d.calls = 0;
  d.cut_at = 0;
  d.off = false;
  d.cut_in.clear();
}

void PowerCutDisk::fill_disk_after(std::uint64_t writes) {
  Disk& d = disk();
  std::lock_guard guard(d.lock);
  d.room = writes;
}

void PowerCutDisk::free_space() {
  Disk& d = disk();
  std::lock_guard guard(d.lock);
  d.room.reset();
}

void PowerCutDisk::forget_files() {
  Disk& d = disk();
  std::lock_guard guard(d.lock);
  d.files.clear();
  d.calls = 0;
  d.cut_at = 0;
  d.off = false;
  d.room.reset();
  d.cut_in.clear();
}

std::string on_power_cut_disk(const std::string& url) {
  PowerCutDisk::instance();
  return url + "?vfs=" + PowerCutDisk::NAME;
}

}  // namespace market::test
