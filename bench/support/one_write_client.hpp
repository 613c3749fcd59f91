#pragma once

#include <optional>
#include <string>

namespace market::bench {

// A plain HTTP/1.1 client over one kept-alive loopback connection, for load drivers: every
// request leaves in a single write, and a reply is read in as few reads as the kernel allows.
// A general client sends the head and the body of a request in two writes, so that the server
// may wake once for each, and reads a reply in small pieces; both would be timed as the
// server's.
class OneWriteClient {
 public:
  struct Reply {
    int status = 0;
    std::string body;
  };

  explicit OneWriteClient(int port) : port_(port) {}
  ~OneWriteClient();
  OneWriteClient(const OneWriteClient&) = delete;
  OneWriteClient& operator=(const OneWriteClient&) = delete;

  // `headers` are complete header lines, each ending in "\r\n". Nothing when the server could
  // not be reached or broke off its reply.
  std::optional<Reply> post(const std::string& path, const std::string& headers,
                            const std::string& body);

 private:
  bool connect();
  void disconnect();
  bool send_all(const std::string& bytes);
  std::optional<Reply> read_reply();

  int port_;
  int socket_ = -1;
};

}  // namespace market::bench
