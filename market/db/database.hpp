#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "market/db/connection.hpp"
#include "market/db/sqlite/wal_checkpointer.hpp"
#include "market/db/sqlite/writer_queue.hpp"

namespace market::db {

// One database and its connection pool: SQLite for a URL that begins with "sqlite"
// ("sqlite:///relative/file.db", "sqlite:////absolute/file.db"), PostgreSQL for any other.
// An SQLite URL may end in "?vfs=NAME" to put the registered SQLite file layer NAME beneath
// the connections' own (tests use it to simulate power cuts and full disks); without it the
// system's file layer is used.
//
// The pool keeps up to 5 idle connections and opens up to 10 more under load; a caller that
// finds all 15 in use waits up to 30 s for one, then gets DbError. Every connection is
// tested before it is handed out and replaced when it no longer works. All members are
// safe to call from any thread; the Database must outlive every session and lease.
class Database {
 public:
  static constexpr std::size_t POOL_SIZE = 5;
  static constexpr std::size_t MAX_OVERFLOW = 10;

  // `cloud` selects the cloud's stamping rules (organisation locks, a sequence number for
  // rows applied by sync). Connects lazily: a bad URL fails at the first lease.
  Database(std::string url, bool cloud);
  ~Database();

  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const std::string& url() const { return url_; }
  bool cloud() const { return cloud_; }
  const Dialect& dialect() const;

  // A connection borrowed from the pool, given back when the lease ends. A lease whose
  // connection may be in an unknown state (a failed rollback) is `discard`ed instead, and
  // the pool opens a fresh one in its place.
  class Lease {
   public:
    Lease(Database& owner, std::unique_ptr<Connection> connection);
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    Connection& operator*() const { return *connection_; }
    Connection* operator->() const { return connection_.get(); }
    void discard() { reusable_ = false; }

   private:
    Database& owner_;
    std::unique_ptr<Connection> connection_;
    bool reusable_ = true;
  };

  std::unique_ptr<Lease> acquire();

  // The turn to write on SQLite, with the one connection every write transaction of this
  // process runs on: a SQLite connection forgets its page cache whenever another one has
  // written, so writers sharing one keep it warm. Turns come in the order writers asked for
  // them. A lease whose connection may be in an unknown state is `discard`ed, and the next
  // turn opens a fresh connection.
  class WriteLease {
   public:
    WriteLease(Database& owner, std::unique_ptr<WriterQueue::Turn> turn);
    WriteLease(const WriteLease&) = delete;
    WriteLease& operator=(const WriteLease&) = delete;

    Connection& connection() const { return *owner_.writer_; }
    void discard() { owner_.writer_.reset(); }

   private:
    Database& owner_;
    std::unique_ptr<WriterQueue::Turn> turn_;
  };

  // Waits for the turn to write (DbError after 30 s); null on PostgreSQL, which lets writers
  // proceed together on pooled connections.
  std::unique_ptr<WriteLease> write_lease();
  // The turn to write when it is free at once; null when another writer holds or awaits it,
  // and on PostgreSQL.
  std::unique_ptr<WriteLease> write_lease_if_idle();

 private:
  std::unique_ptr<Connection> connect() const;
  void give_back(std::unique_ptr<Connection> connection, bool reusable);

  std::string url_;
  bool cloud_;
  bool postgres_;
  // Before the connections, which report to it: they close first.
  std::unique_ptr<WalCheckpointer> checkpointer_;
  std::mutex lock_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::size_t open_ = 0;
  WriterQueue writers_;
  std::unique_ptr<Connection> writer_;  // touched only by the holder of a turn
};

// The process-wide database of `settings().database_url`, opened at the first call with
// the mode of `settings()`. Thread-safe.
Database& database();

// Closes the process-wide database; the next `database()` opens it again from the current
// settings. For shutdown and tests; no session of it may be alive.
void close_database();

}  // namespace market::db
