#pragma once

#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

struct pg_conn;

namespace market::bench {

// User and system CPU seconds the process has used so far, all its threads together.
double cpu_seconds(pid_t pid);

// The CPU seconds of the PostgreSQL server `postmaster` and every process it runs.
double postgres_cpu_seconds(pid_t postmaster);

// Connections this machine's kernel has dropped because a listening socket's queue of
// connections not yet accepted was full (TcpExt ListenOverflows), since it started; -1 when
// unreadable. Counts every process's sockets.
long listen_overflows();

// Watches the cloud server `server` and its database, twice a second, on a thread of its own:
// the server's resident memory and the number of connections to the database other than the
// watcher's own. `reset` starts a new window; the readings are of the window so far. Throws
// std::runtime_error when the database cannot be reached.
class ServerWatch {
 public:
  ServerWatch(pid_t server, const std::string& database_url);
  ~ServerWatch();
  ServerWatch(const ServerWatch&) = delete;
  ServerWatch& operator=(const ServerWatch&) = delete;

  // The PostgreSQL server's main process (the parent of the watcher's own back end).
  pid_t postmaster() const { return postmaster_; }

  struct Window {
    long peak_rss_kib = 0;
    long last_rss_kib = 0;
    long most_connections = 0;
    long last_connections = 0;
  };
  void reset();
  Window window();

 private:
  void watch();

  pid_t server_;
  pg_conn* conn_ = nullptr;
  pid_t postmaster_ = 0;
  std::mutex lock_;
  Window window_;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

}  // namespace market::bench
