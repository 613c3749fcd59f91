#pragma once

#include <atomic>
#include <memory>
#include <string>

#include <httplib.h>

#include "market/app/app.hpp"

namespace market::app {

// Serves an App over HTTP on a pool of worker threads. `app` must outlive the server.
class HttpServer {
 public:
  explicit HttpServer(App& app);
  ~HttpServer();

  // Binds to `host` and `port` (0: any free port) and returns the bound port.
  // Throws std::runtime_error when the address cannot be bound.
  int bind(const std::string& host, int port);

  // Runs the application's start-up work, then serves until `stop`; the shutdown work runs
  // when serving ends. Blocks the calling thread. Throws what a start-up step throws, in
  // which case nothing was served.
  void run();

  // Ends serving; safe from any thread. A stop before `run` makes `run` serve nothing; one
  // that races with `run` reaching its listening loop may be missed, so a caller that must be
  // sure repeats it until `run` has returned.
  void stop();

  // Whether `run` is accepting requests.
  bool is_running() const { return server_.is_running(); }

 private:
  App& app_;
  httplib::Server server_;
  std::atomic<bool> stop_requested_ = false;
};

}  // namespace market::app
