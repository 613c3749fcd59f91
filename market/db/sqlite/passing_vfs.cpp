/*
 * Fills in a table of functions that each fetch the underlying layer from `pAppData` and repeat
 * the call on it. They pass that layer, not the `v` they were given, because its methods expect
 * their own structure.
 */
#include "market/db/sqlite/passing_vfs.hpp"

#include <algorithm>

namespace market::db {

sqlite3_vfs passing_vfs(sqlite3_vfs* system, const char* name, int file_size) {
  sqlite3_vfs vfs{};
  // Version 2 ends with `xCurrentTimeInt64`; the system call methods of version 3 stay null and
  // SQLite does not look for them.
  vfs.iVersion = 2;
  // SQLite allocates this many bytes before calling xOpen, and the system's file must fit in them.
  // It is the larger size, not the sum: 120 and 40 give 120, so a layer that keeps its own data
  // beside the system's file must count both in `file_size`.
  vfs.szOsFile = std::max(system->szOsFile, file_size);
  vfs.mxPathname = system->mxPathname;
  vfs.zName = name;
  vfs.pAppData = system;
  // The system's xOpen sets the file's methods itself, so later reads and writes bypass this layer
  // unless xOpen is replaced.
  vfs.xOpen = [](sqlite3_vfs* v, const char* path, sqlite3_file* file, int flags, int* out) {
    return system_vfs(v)->xOpen(system_vfs(v), path, file, flags, out);
  };
  vfs.xDelete = [](sqlite3_vfs* v, const char* path, int sync_dir) {
    return system_vfs(v)->xDelete(system_vfs(v), path, sync_dir);
  };
  vfs.xAccess = [](sqlite3_vfs* v, const char* path, int flags, int* result) {
    return system_vfs(v)->xAccess(system_vfs(v), path, flags, result);
  };
  vfs.xFullPathname = [](sqlite3_vfs* v, const char* path, int size, char* out) {
    return system_vfs(v)->xFullPathname(system_vfs(v), path, size, out);
  };
  vfs.xDlOpen = [](sqlite3_vfs* v, const char* path) {
    return system_vfs(v)->xDlOpen(system_vfs(v), path);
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
  // Needs a layer beneath of version 2 or later, where this method exists.
  vfs.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* now) {
    return system_vfs(v)->xCurrentTimeInt64(system_vfs(v), now);
  };
  // SQLite keeps the pointer it is given at registration, so the caller must store this copy
  // somewhere lasting first.
  return vfs;
}

}  // namespace market::db
