#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <httplib.h>

#include "market/app/server/request_framing.hpp"

namespace market::app {

// One accepted client connection with the bytes received on it that no request has consumed
// yet. Owns the socket: destroying the connection shuts it down and closes it. Used by one
// thread at a time.
class Connection {
 public:
  using Clock = std::chrono::steady_clock;

  // `id` tells this connection from every other of its server's run.
  Connection(socket_t socket, std::uint64_t id) : socket_(socket), id_(id) {}
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  socket_t socket() const { return socket_; }
  std::uint64_t id() const { return id_; }

  // Received bytes not yet consumed.
  std::string_view unread() const { return std::string_view(received_).substr(consumed_); }
  // Marks the first `count` unread bytes as consumed (at most all of them).
  void consume(std::size_t count);
  // Receives what has already arrived, at most `most` bytes, without waiting, after the unread
  // bytes. Returns the count received, 0 when the client has closed its side, or -1 with errno
  // set (EAGAIN or EWOULDBLOCK: nothing has arrived).
  ssize_t receive(std::size_t most);

  // The framing of the request at the front of `unread`, as last found.
  RequestFraming next;
  // Requests answered on this connection so far.
  std::size_t answered = 0;
  // When the connection began its present wait for a request, and when that wait ends.
  Clock::time_point waiting_since;
  Clock::time_point deadline;
  // Shut down while it waited, and only to be destroyed.
  bool closing = false;

 private:
  socket_t socket_;
  std::uint64_t id_;
  std::string received_;
  std::size_t consumed_ = 0;
};

}  // namespace market::app
