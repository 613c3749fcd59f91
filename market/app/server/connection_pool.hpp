#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <httplib.h>

#include "market/app/server/connection.hpp"

namespace market::app {

// The framework's task queue for one run of its listening loop: serves the accepted
// connections on a fixed number of worker threads without letting a worker wait for a
// client's request. Between requests a connection waits in one epoll set; the worker that the
// kernel wakes for it reads what has arrived, without waiting, and once the request is whole
// (request_framing.hpp) answers it there and then; afterwards the connection waits again, or
// its next request is answered at once when its bytes have already arrived. A client that
// sends its request a byte at a time so holds a little memory and no worker, and is closed
// once its time is up:
// - between requests a connection may wait `idle_time` for the first byte of the next one;
// - from that byte its head must arrive whole within `head_time`, and a body of up to
//   `max_body` bytes, which waits likewise, within its `body_time` from the head's end;
// - longer bodies, chunked ones and those sent only after "100 Continue" are read by the
//   worker answering the request, within their deadline (connection_stream.hpp), and by at
//   most `stream_slots` workers at once; others wait for a slot within `head_time`;
// - at most `max_waiting` connections wait; one more closes the one that has waited longest.
// Built by the framework's `new_task_queue` on the listening thread and destroyed by it once
// its loop has ended and `shutdown` has returned.
class ConnectionPool final : public httplib::TaskQueue {
 public:
  struct Limits {
    std::size_t max_waiting;
    std::size_t max_head;
    std::size_t max_body;
    std::chrono::milliseconds idle_time;
    std::chrono::milliseconds head_time;
    std::size_t stream_slots;
  };
  // Answers the request at the front of `connection` (its framing complete or streamed) and
  // consumes its bytes; true when the connection is to be kept for a further request. Runs on
  // a worker thread; `stop_signal` becomes readable once the pool shuts down.
  using Answer = std::function<bool(Connection& connection, int stop_signal)>;

  ConnectionPool(std::size_t workers, const Limits& limits, Answer answer);
  ~ConnectionPool() override;
  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;

  // The framework's only task is handing on an accepted socket (to `admit`), which takes no
  // time: it runs at once on the listening thread.
  void enqueue(std::function<void()> task) override { task(); }
  // Ends every wait for a body, lets the workers finish the requests they are answering,
  // joins them and closes every connection. Idempotent.
  void shutdown() override;

  // Takes an accepted socket, owning it from now on. Listening thread.
  void admit(socket_t socket);

 private:
  // Waiting connections by id: watched for bytes, parked, or shut down to be destroyed.
  using Waiting = std::unordered_map<std::uint64_t, std::unique_ptr<Connection>>;
  // A descriptor closed with its holder.
  struct Descriptor {
    int fd = -1;
    ~Descriptor();
  };

  void work();
  // Goes on with a connection taken out of the waiting set: reads what has arrived when
  // `readable`, answers every whole request, and lets it wait again or closes it.
  void serve(std::unique_ptr<Connection> connection, bool readable);
  // Reads what has arrived without waiting; false when the connection is to be closed.
  bool receive(Connection& connection);
  bool answer(Connection& connection);
  // Frames the unread bytes afresh and starts the time of a new wait.
  void begin_wait(Connection& connection) const;
  // Gives a body that has begun to wait with its head its own time.
  void time_body(Connection& connection) const;
  // Lets a connection wait for more bytes; `watch_operation` is EPOLL_CTL_ADD for a new one.
  void wait(std::unique_ptr<Connection> connection, int watch_operation);
  // Takes a slot for a streamed request and gives the connection back, or parks it until a
  // slot is free (and gives back nothing).
  std::unique_ptr<Connection> slot_or_park(std::unique_ptr<Connection> connection);
  // Adds to the waiting set, closing the connection that has waited longest when it is full.
  // Holds the lock.
  const Connection& insert(std::unique_ptr<Connection> connection);
  // Closes a waiting connection, at once when parked. Holds the lock.
  void close_waiting(Waiting::iterator waiting);
  // The waiting connection an event was for, unless it is closed or to be closed.
  std::unique_ptr<Connection> take(std::uint64_t id);
  // The parked connection that has waited longest, once a slot is free for it.
  std::unique_ptr<Connection> take_parked();
  void release_slot();
  void close_expired();

  const Limits limits_;
  const Answer answer_;
  Descriptor epoll_;
  // Readable once shutting down; never drained.
  Descriptor stop_;
  // Ticks for closing connections whose time is up.
  Descriptor sweep_;

  std::mutex lock_;
  Waiting waiting_;
  // Waiting connections shut down and not yet destroyed.
  std::size_t closing_ = 0;
  // Changed under the lock; read before it too.
  std::atomic<std::size_t> parked_ = 0;
  std::size_t streams_ = 0;
  bool stopping_ = false;

  // The listening thread's own.
  std::uint64_t next_id_;

  std::vector<std::thread> workers_;
  std::once_flag stopped_;
};

}  // namespace market::app
