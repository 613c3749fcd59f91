#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "market/app/app.hpp"
#include "market/app/server/http_server.hpp"
#include "market/config.hpp"

namespace market::launcher {

// The shop computer's own application server, serving 127.0.0.1:`port` on a thread named
// "server". Owns the application and the thread; use from one thread (the launcher's main
// thread).
class LocalServer {
 public:
  // Builds the application from `settings` on the calling thread (throws what
  // app::build_application throws), then starts the thread, which binds the port and serves.
  // A failure while binding or serving is logged as "yerel sunucu çöktü" with its trace and then
  // reported as an uncaught failure (launcher/uncaught.hpp); the thread ends, the process goes
  // on.
  LocalServer(Settings settings, int port);
  // Stops serving and waits for the thread, however long it takes.
  ~LocalServer();

  // Stops serving and waits up to `patience` for the thread to end; answers whether it ended.
  // Clients that keep idle connections open (a web view does, even after its window closed)
  // hold the thread for up to the HTTP server's keep-alive time-out.
  bool stop(std::chrono::milliseconds patience);
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

 private:
  void serve(int port);

  std::unique_ptr<app::App> app_;
  std::unique_ptr<app::HttpServer> http_;
  std::atomic<bool> finished_ = false;
  std::thread thread_;
};

}  // namespace market::launcher
