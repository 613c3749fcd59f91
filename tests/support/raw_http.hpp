#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace market::test {

// One connection to 127.0.0.1 that writes bytes exactly as given, for requests an HTTP client
// library will not send: a head announcing a body that never follows, a body sent piece by
// piece while the server may already have answered. Used by one thread.
class RawConnection {
 public:
  // Connects to 127.0.0.1:`port`; throws std::runtime_error when nothing answers there.
  explicit RawConnection(int port);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // Sends `bytes`; false once the server no longer takes them (it answered and closed).
  bool send(std::string_view bytes);

  // Sends `body` chunked, in chunks of 64 KiB, then the last chunk; stops early, returning
  // false, once the server no longer takes them.
  bool send_chunked(std::string_view body);

  // Everything the server sends until it closes the connection or `timeout` has passed since
  // the call. A reset after the server's last bytes ends the reading like a close.
  std::string read_until_closed(std::chrono::seconds timeout);

 private:
  int fd_ = -1;
};

// The status of a raw HTTP reply ("HTTP/1.1 413 ..." gives 413), 0 when `reply` holds none.
int raw_status(const std::string& reply);

// The body of a raw HTTP reply: everything after the blank line that ends its head.
std::string raw_body(const std::string& reply);

}  // namespace market::test
