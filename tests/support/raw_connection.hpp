#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace market::test {

// One reply as read off the wire.
struct RawReply {
  int status = 0;
  std::string head;
  std::string body;
};

// A plain TCP connection to a server on 127.0.0.1, for tests that must choose which bytes
// reach the server and when: a head a line at a time, several requests in one write, a
// connection left idle, a head announcing a body that never follows, or a body sent piece by
// piece while the server may already have answered. Throws std::runtime_error when it cannot
// connect. Used by one thread.
class RawConnection {
 public:
  explicit RawConnection(int port);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // Sends all of `bytes` in one write; false once the server has closed the connection.
  bool send(std::string_view bytes);
  // Sends `body` chunked, in chunks of 64 KiB, then the last chunk; stops early, returning
  // false, once the server no longer takes them.
  bool send_chunked(std::string_view body);
  // The next `count` replies (each framed by its Content-Length), fewer when the server
  // closes the connection or `patience` runs out first.
  std::vector<RawReply> replies(std::size_t count, std::chrono::milliseconds patience);
  // Whether the server closes the connection within `patience` (bytes it sends meanwhile are
  // set aside).
  bool closed_within(std::chrono::milliseconds patience);
  // Everything the server sends until it closes the connection or `patience` has passed
  // since the call. A reset after the server's last bytes ends the reading like a close.
  std::string read_until_closed(std::chrono::milliseconds patience);

 private:
  // Receives into `received_` within the time left; false when closed or out of time.
  bool receive_until(std::chrono::steady_clock::time_point deadline);

  int socket_ = -1;
  std::string received_;
};

// The status of a raw HTTP reply ("HTTP/1.1 413 ..." gives 413), 0 when `reply` holds none.
int raw_status(const std::string& reply);

// The body of a raw HTTP reply: everything after the blank line that ends its head.
std::string raw_body(const std::string& reply);

}  // namespace market::test
