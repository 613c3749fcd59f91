#pragma once

namespace market::db {

// The name of an SQLite file system layer that is the system's own except for write-ahead
// logs: a connection's appends to its log are gathered and written in one call at the end
// of each commit (and before SQLite syncs the log, reads back from it, truncates it or asks
// its size). SQLite writes every frame of a commit in two calls (its header, then its
// page), a sale some hundred calls in all. The bytes written, their places and the sync
// that ends a commit are unchanged, so a commit is on disk when SQLite reports it done, as
// without the layer, and other connections find its frames in the file and a sudden end of
// the process keeps them whatever the connection's `synchronous`, also when the commit
// rewrote frames it had spilled into the log before. Registered on first use; safe from any thread.
const char* wal_gathering_vfs();

}  // namespace market::db
