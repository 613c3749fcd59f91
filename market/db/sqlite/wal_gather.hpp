#pragma once

#include <string>

namespace market::db {

// The name of an SQLite file system layer that is the system's own except for write-ahead
// logs: a connection's appends to its log are gathered and written in one call at the end
// of each commit (and before SQLite syncs the log, reads back from it, truncates it or asks
// its size). SQLite writes every frame of a commit in two calls (its header, then its
// page), a sale some hundred calls in all.
//
// The bytes of every commit, their places and the syncs are unchanged, so a commit is on
// the file when SQLite reports it done, as without the layer: on disk where the
// connection's `synchronous` syncs it, and in any case visible to other connections and
// kept when the process ends, also when the commit rewrote frames it had spilled into the
// log before. A write transaction that ends without committing (rolled back, failed, or
// closed) drops what it gathered before its connection gives up the turn to write: SQLite
// hands those places in the log to the next writer, which may be another connection or
// another process. The layer learns of that end from the connection's database file,
// through the lock of the log index that SQLite holds while it writes. Registered on first
// use; safe from any thread.
//
// `beneath` names the registered SQLite layer the gathered writes go to (empty: the
// system's default one, as in production); tests put a layer of their own there. Null when
// no layer of that name is registered.
const char* wal_gathering_vfs(const std::string& beneath = "");

}  // namespace market::db
