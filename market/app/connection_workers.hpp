#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <httplib.h>

#include "market/app/connection.hpp"
#include "market/app/connection_gate.hpp"

namespace market::app {

// The framework's task queue for one run of its listening loop: accepted connections wait in
// a ConnectionGate until a request has arrived whole, then one of a fixed number of worker
// threads answers it with `Answer` and gives the connection back to the gate, or closes it.
// Built by the framework's `new_task_queue` on the listening thread and destroyed by it once
// the loop has ended and `shutdown` has returned.
class ConnectionWorkers final : public httplib::TaskQueue {
 public:
  // Answers the request at the front of `connection` (its framing complete or streamed) and
  // consumes its bytes; true when the connection is to be kept for a further request. Runs on
  // a worker thread; `stop_signal` becomes readable once the server stops.
  using Answer = std::function<bool(Connection& connection, int stop_signal)>;

  ConnectionWorkers(std::size_t workers, const ConnectionGate::Limits& limits, Answer answer);
  ~ConnectionWorkers() override;
  ConnectionWorkers(const ConnectionWorkers&) = delete;
  ConnectionWorkers& operator=(const ConnectionWorkers&) = delete;

  // The framework's only task is handing on an accepted socket (to `admit`), which takes no
  // time: it runs at once on the listening thread.
  void enqueue(std::function<void()> task) override { task(); }
  // Closes the waiting connections and ends every wait for a body, lets the workers answer
  // the requests already handed to them (closing their connections afterwards) and joins
  // them. Idempotent.
  void shutdown() override;

  // Takes an accepted socket (owning it from now on). Listening thread.
  void admit(socket_t socket);

 private:
  void queue(std::unique_ptr<Connection> connection);
  void work();
  void answer_one(std::unique_ptr<Connection> connection);

  const Answer answer_;
  int stop_read_ = -1;
  int stop_write_ = -1;

  std::mutex lock_;
  std::condition_variable queued_;
  std::deque<std::unique_ptr<Connection>> ready_;
  bool stopping_ = false;

  ConnectionGate gate_;
  std::vector<std::thread> workers_;
  std::once_flag stopped_;
};

}  // namespace market::app
