#pragma once

#include <sqlite3.h>

namespace market::db {

// An SQLite file layer named `name` (which must outlive it) over the registered layer
// `system`: every method passes the call on to `system`, which `pAppData` holds; files are
// `file_size` bytes, at least `system`'s own. A layer of its own replaces the methods it
// changes, such as xOpen, before registering the result.
sqlite3_vfs passing_vfs(sqlite3_vfs* system, const char* name, int file_size);

// The layer beneath a layer made by `passing_vfs`.
inline sqlite3_vfs* system_vfs(sqlite3_vfs* layer) {
  return static_cast<sqlite3_vfs*>(layer->pAppData);
}

// A method of an open file that only passes the call on to the file beneath it, which
// `beneath(file)` gives: `PassedTo<&sqlite3_io_methods::xRead, beneath>::on`.
template <auto Method, auto Beneath>
struct PassedTo;

template <class Result, class... Args,
          Result (*sqlite3_io_methods::*Method)(sqlite3_file*, Args...), auto Beneath>
struct PassedTo<Method, Beneath> {
  static Result on(sqlite3_file* file, Args... args) {
    sqlite3_file* system = Beneath(file);
    return (system->pMethods->*Method)(system, args...);
  }
};

// Every method of an open file passed on to the file beneath it (version 3, as in SQLite's
// Unix layer).
template <auto Beneath>
constexpr sqlite3_io_methods passing_methods() {
  using Io = sqlite3_io_methods;
  return {3,
          PassedTo<&Io::xClose, Beneath>::on,
          PassedTo<&Io::xRead, Beneath>::on,
          PassedTo<&Io::xWrite, Beneath>::on,
          PassedTo<&Io::xTruncate, Beneath>::on,
          PassedTo<&Io::xSync, Beneath>::on,
          PassedTo<&Io::xFileSize, Beneath>::on,
          PassedTo<&Io::xLock, Beneath>::on,
          PassedTo<&Io::xUnlock, Beneath>::on,
          PassedTo<&Io::xCheckReservedLock, Beneath>::on,
          PassedTo<&Io::xFileControl, Beneath>::on,
          PassedTo<&Io::xSectorSize, Beneath>::on,
          PassedTo<&Io::xDeviceCharacteristics, Beneath>::on,
          PassedTo<&Io::xShmMap, Beneath>::on,
          PassedTo<&Io::xShmLock, Beneath>::on,
          PassedTo<&Io::xShmBarrier, Beneath>::on,
          PassedTo<&Io::xShmUnmap, Beneath>::on,
          PassedTo<&Io::xFetch, Beneath>::on,
          PassedTo<&Io::xUnfetch, Beneath>::on};
}

}  // namespace market::db
