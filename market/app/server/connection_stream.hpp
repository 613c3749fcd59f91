#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include <httplib.h>

#include "market/app/server/connection.hpp"

namespace market::app {

// How long a request's stream may wait on its client.
struct StreamTimes {
  // Longest wait for the socket to take more bytes.
  std::chrono::milliseconds write_timeout;
  // Longest wait for more bytes of a streamed body ...
  std::chrono::milliseconds read_timeout;
  // ... and no wait for them goes past this moment.
  Connection::Clock::time_point body_deadline;
  // A descriptor that becomes readable when the server stops, ending every wait for a body at
  // once; -1 for none.
  int stop_signal = -1;
};

// The moment a streamed body must have arrived by when its request is answered from now: its
// `body_time` for its declared length, or for `payload_max` when it declares none or more, so
// that a slow body holds its worker for a bounded time.
Connection::Clock::time_point streamed_body_deadline(const RequestFraming& framing,
                                                     std::size_t payload_max);

// The framework's stream for the request at the front of a connection whose framing is
// complete or streamed. Reads are served from the connection's received bytes first. A
// complete request ends where its framing says: reading past it finds the end of the stream,
// so a body the framework would read to the end of the connection is empty instead, and the
// next request's bytes stay where they are. A streamed request reads on from the socket within
// `times`. Writes go straight to the socket. Used by the worker answering the request; the
// connection must outlive the stream.
class ConnectionStream final : public httplib::Stream {
 public:
  ConnectionStream(Connection& connection, const StreamTimes& times);

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return connection_.socket(); }

  // Consumes what is left of a complete request that the framework did not read (a body it
  // refused without reading), so the connection's next request starts where it should.
  void finish();

 private:
  // Waits, within the times, until the socket has bytes or the client has closed its side.
  bool wait_for_body() const;

  Connection& connection_;
  StreamTimes times_;
  bool streamed_;
  // A complete request's bytes not yet read.
  std::size_t left_;
};

}  // namespace market::app
