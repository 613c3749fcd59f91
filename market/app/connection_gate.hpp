#pragma once

#include <poll.h>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "market/app/connection.hpp"

namespace market::app {

// Where connections wait, all on one thread, until the request at their front has arrived
// whole, so that no worker ever waits for a client's head: a client sending its request a
// byte at a time holds a little memory here and nothing else, and is closed once its time is
// up. A request is handed on (`Ready`) when its framing (request_framing.hpp) is complete or
// streamed; streamed requests, whose bodies the workers then wait for, are handed on only
// while fewer than `stream_slots` of them are being answered, so slow bodies can hold no
// more than that share of the workers. A connection handed on comes back through `admit`
// once its request has been answered (or is closed by whoever holds it).
class ConnectionGate {
 public:
  struct Limits {
    // Connections that may wait at once; a new one beyond that closes the one that has
    // waited longest.
    std::size_t max_waiting;
    // Longest head, and longest body that waits here with its head.
    std::size_t max_head;
    std::size_t max_body;
    // How long a connection waits for the first byte of its next request, how long from that
    // byte for the head whole (a streamed request waiting for a slot counts against the same
    // time), and from the head's end a body waiting here has its `body_time`.
    std::chrono::milliseconds idle_time;
    std::chrono::milliseconds head_time;
    // Streamed requests answered at once.
    std::size_t stream_slots;
  };
  // Takes a connection whose `next` framing is complete or streamed. Called on the gate's
  // thread; must not block.
  using Ready = std::function<void(std::unique_ptr<Connection>)>;

  // Starts the gate's thread.
  ConnectionGate(Limits limits, Ready ready);
  // Stops as `stop` does.
  ~ConnectionGate();
  ConnectionGate(const ConnectionGate&) = delete;
  ConnectionGate& operator=(const ConnectionGate&) = delete;

  // A new connection, or one whose request has been answered and consumed; its unread bytes
  // may already hold the next request. Closes it at once once the gate has stopped. Any
  // thread.
  void admit(std::unique_ptr<Connection> connection);
  // A streamed request handed on has been answered, whatever became of its connection. Any
  // thread.
  void stream_done();
  // Closes every waiting connection and ends the thread; later admissions are closed at
  // once. Idempotent. Any thread but the gate's own.
  void stop();

 private:
  void wake();
  void run();
  void serve_until_stopped();
  // Builds the poll list; returns poll's time-out, up to the nearest deadline.
  int prepare_poll();
  // Reads what a waiting connection has received and hands it on once its request is whole.
  void receive(std::unique_ptr<Connection>& waiting);
  // Frames an admitted connection's unread bytes and hands it on or lets it wait.
  void place(std::unique_ptr<Connection> connection);
  // Once a head has arrived whose body waits here, gives the body its own time.
  void wait_for_body(Connection& connection) const;
  // Hands on a connection whose framing is complete or streamed; false (and the connection
  // left where it is, parked) when it is streamed and every slot is taken.
  bool try_hand_on(std::unique_ptr<Connection>& connection);
  void unpark();
  void close_expired();
  void drop_closed();

  const Limits limits_;
  const Ready ready_;
  int wake_read_ = -1;
  int wake_write_ = -1;

  std::mutex lock_;
  std::vector<std::unique_ptr<Connection>> arrivals_;
  bool stopping_ = false;

  std::atomic<std::size_t> streams_{0};

  // The gate thread's own: waiting connections (null once handed on or closed, until the
  // next sweep) and the poll list of the last round, one entry per connection after the
  // wake-up pipe.
  std::vector<std::unique_ptr<Connection>> waiting_;
  std::vector<pollfd> polled_;

  std::thread thread_;
  std::once_flag joined_;
};

}  // namespace market::app
