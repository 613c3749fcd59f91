#pragma once

#include <memory>
#include <string>

#include <httplib.h>

#include "market/app/app.hpp"
#include "market/app/server/connection.hpp"
#include "market/app/server/connection_pool.hpp"

namespace market::app {

// Serves an App over HTTP/1.1 with keep-alive and pipelining, on a fixed pool of worker
// threads none of which ever waits for a client's request head (connection_pool.hpp). Up to
// 1024 new connections wait in the kernel's queue to be accepted. A connection is closed when
// its request head has not arrived whole within 5 s of its first byte, when a body of up to
// 64 KiB has not followed within its time (request_framing.hpp), or when it sends nothing for
// the keep-alive time-out between requests; of 512 connections waiting at once, one more
// closes the one that has waited longest. Longer bodies, chunked ones and those sent after
// "100 Continue" are read by the worker within their time, by at most half of the workers at
// once, so slow clients can never occupy every worker. `app` must outlive the server.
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

  // How many worker threads answer requests.
  static std::size_t workers();

 private:
  App& app_;
  // The framework's server, able to close its listening socket whether or not it serves yet
  // (the framework's own stop does nothing before serving begins), and serving accepted
  // connections through a ConnectionPool rather than one worker per connection.
  class Listener : public httplib::Server {
   public:
    Listener();
    void close_socket();
    // Lets up to `count` connections wait for the listening thread to accept them.
    void queue_connections(int count);

   private:
    // The framework hands each accepted socket here, on the listening thread.
    bool process_and_close_socket(socket_t sock) override;
    // Answers the request at the front of `connection` with the framework's own processing.
    bool answer(Connection& connection, int stop_signal);
    ConnectionPool::Limits limits(std::size_t workers) const;

    // The task queue of the present listening loop; set by `new_task_queue`.
    ConnectionPool* pool_ = nullptr;
  };

  Listener server_;
};

}  // namespace market::app
