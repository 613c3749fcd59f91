#pragma once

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

  // Ends serving and releases the port; safe from any thread, before, during or after `run`
  // (a stop before `run` makes `run` serve nothing).
  void stop();

  // Whether `run` is accepting requests.
  bool is_running() const { return server_.is_running(); }

 private:
  App& app_;
  // The framework's server, able to close its listening socket whether or not it serves yet
  // (the framework's own stop does nothing before serving begins).
  class Listener : public httplib::Server {
   public:
    void close_socket();
  };

  Listener server_;
};

}  // namespace market::app
