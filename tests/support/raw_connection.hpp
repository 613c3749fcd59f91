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
// reach the server and when: a head a line at a time, several requests in one write, or a
// connection left idle. Throws std::runtime_error when it cannot connect.
class RawConnection {
 public:
  explicit RawConnection(int port);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // Sends all of `bytes` in one write; false once the server has closed the connection.
  bool send(std::string_view bytes);
  // The next `count` replies (each framed by its Content-Length), fewer when the server
  // closes the connection or `patience` runs out first.
  std::vector<RawReply> replies(std::size_t count, std::chrono::milliseconds patience);
  // Whether the server closes the connection within `patience` (bytes it sends meanwhile are
  // set aside).
  bool closed_within(std::chrono::milliseconds patience);

 private:
  // Receives into `received_` within the time left; false when closed or out of time.
  bool receive_until(std::chrono::steady_clock::time_point deadline);

  int socket_ = -1;
  std::string received_;
};

}  // namespace market::test
