#include "tests/support/raw_connection.hpp"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "market/core/text/ascii.hpp"

namespace market::test {
namespace {

using Clock = std::chrono::steady_clock;

// The Content-Length of a reply head, 0 when it has none.
std::size_t content_length(const std::string& head) {
  const std::string lower = core::ascii_lower(head);
  // The leading line break ties the match to the start of a header line. Lowering case keeps the
  // length, so the position also holds in head; 17 is the length of the text searched for, and
  // strtoull skips the space after the colon.
  const std::size_t at = lower.find("\r\ncontent-length:");
  if (at == std::string::npos) return 0;
  return std::strtoull(head.c_str() + at + 17, nullptr, 10);
}

}  // namespace

RawConnection::RawConnection(int port) {
  socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (socket_ < 0 ||
      ::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (socket_ >= 0) ::close(socket_);
    throw std::runtime_error("cannot connect to 127.0.0.1:" + std::to_string(port));
  }
}

RawConnection::~RawConnection() {
  ::close(socket_);
}

bool RawConnection::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL: a server that closed must end the sending, not the test process.
    const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

bool RawConnection::send_chunked(std::string_view body) {
  constexpr std::size_t CHUNK = 64 * 1024;
  // An empty chunk would end the body early, so the loop sends none. For 150000 bytes the chunks
  // are 65536, 65536 and 18928 long, announced as 10000, 10000 and 49f0 in hexadecimal.
  while (!body.empty()) {
    const std::string_view chunk = body.substr(0, CHUNK);
    char length[32];
    std::snprintf(length, sizeof length, "%zx\r\n", chunk.size());
    if (!send(length) || !send(chunk) || !send("\r\n")) return false;
    body.remove_prefix(chunk.size());
  }
  return send("0\r\n\r\n");
}

std::vector<RawReply> RawConnection::replies(std::size_t count,
                                             std::chrono::milliseconds patience) {
  const auto deadline = Clock::now() + patience;
  std::vector<RawReply> found;
  while (found.size() < count) {
    const std::size_t head_end = received_.find("\r\n\r\n");
    if (head_end != std::string::npos) {
      const std::string head = received_.substr(0, head_end);
      // With a head of 34 bytes and a Content-Length of 5, the reply ends at 34 + 4 + 5 = 43;
      // whatever follows belongs to the next reply.
      const std::size_t end = head_end + 4 + content_length(head);
      if (received_.size() >= end) {
        RawReply reply;
        // Without a space, find gives npos and adding 1 wraps to 0, so atoi reads from the start
        // of the head and an HTTP version there yields status 0.
        reply.status = std::atoi(head.c_str() + std::min(head.find(' ') + 1, head.size()));
        reply.head = head;
        reply.body = received_.substr(head_end + 4, end - head_end - 4);
        received_.erase(0, end);
        found.push_back(std::move(reply));
        continue;
      }
    }
    if (!receive_until(deadline)) break;
  }
  return found;
}

bool RawConnection::closed_within(std::chrono::milliseconds patience) {
  const auto deadline = Clock::now() + patience;
  while (receive_until(deadline)) received_.clear();
  // receive_until returns false both for a close and for lost patience; only the clock tells them
  // apart.
  return Clock::now() < deadline;
}

std::string RawConnection::read_until_closed(std::chrono::milliseconds patience) {
  const auto deadline = Clock::now() + patience;
  while (receive_until(deadline)) {
  }
  // Includes bytes left over from an earlier replies call and leaves the buffer empty.
  return std::exchange(received_, std::string());
}

bool RawConnection::receive_until(Clock::time_point deadline) {
  // Rounded up so that a poll that times out ends at or after the deadline. Rounded down, 0.4 ms
  // left would become 0 and closed_within would take the early return for a close.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  pollfd entry{socket_, POLLIN, 0};
  if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0) return false;
  char chunk[16 * 1024];
  const ssize_t received = ::recv(socket_, chunk, sizeof chunk, 0);
  if (received <= 0) return false;
  received_.append(chunk, static_cast<std::size_t>(received));
  return true;
}

int raw_status(const std::string& reply) {
  if (reply.rfind("HTTP/1.", 0) != 0 || reply.size() < 12) return 0;
  return std::atoi(reply.substr(9, 3).c_str());
}

std::string raw_body(const std::string& reply) {
  const std::size_t end = reply.find("\r\n\r\n");
  return end == std::string::npos ? "" : reply.substr(end + 4);
}

}  // namespace market::test
