/*
 * Sends bytes of the caller's choice over one blocking TCP connection and reads what comes back
 * until the server closes or time runs out. Received bytes are not kept in the object: a read
 * returns them as one string, from which the two free functions cut status and body. Neither looks
 * at the reply's framing, so chunk lines or a second reply stay in the body.
 */
#include "tests/support/raw_http.hpp"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace market::test {

RawConnection::RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd_ < 0 || ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (fd_ >= 0) ::close(fd_);
    throw std::runtime_error("cannot connect to port " + std::to_string(port));
  }
}

RawConnection::~RawConnection() {
  ::close(fd_);
}

bool RawConnection::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL: a server that closed must end the sending, not the test process.
    const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // A signal that interrupts the call before any byte was taken is no failure; the same bytes
    // are offered again.
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

bool RawConnection::send_chunked(std::string_view body) {
  constexpr std::size_t CHUNK = 64 * 1024;
  while (!body.empty()) {
    const std::string_view chunk = body.substr(0, CHUNK);
    char length[32];
    std::snprintf(length, sizeof length, "%zx\r\n", chunk.size());
    if (!send(length) || !send(chunk) || !send("\r\n")) return false;
    body.remove_prefix(chunk.size());
  }
  // The zero-length chunk ends the body; an empty body consists of this alone.
  return send("0\r\n\r\n");
}

std::string RawConnection::read_until_closed(std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string received;
  char buffer[64 * 1024];
  for (;;) {
    // Computed anew on each pass, so that interrupted polls and small pieces of data all draw on
    // the same timeout. Less than a millisecond left counts as none.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return received;
    pollfd wanted{fd_, POLLIN, 0};
    const int ready = ::poll(&wanted, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return received;
    const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    // A close and a reset end the reading alike, and what arrived before is still returned.
    if (got <= 0) return received;
    received.append(buffer, static_cast<std::size_t>(got));
  }
}

int raw_status(const std::string& reply) {
  // The version takes 8 characters and a space follows, so the three digits stand at 9 to 11 and a
  // usable reply has at least 12 characters.
  if (reply.rfind("HTTP/1.", 0) != 0 || reply.size() < 12) return 0;
  return std::atoi(reply.substr(9, 3).c_str());
}

std::string raw_body(const std::string& reply) {
  const std::size_t end = reply.find("\r\n\r\n");
  // Skips the four characters of the blank line; a reply cut off within its head gives an empty
  // body.
  return end == std::string::npos ? "" : reply.substr(end + 4);
}

}  // namespace market::test
