/*
 * Sends a POST as one string over a raw socket and parses just enough of the reply to know where
 * it ends. post() connects on demand, passes the request to send_all() and the answer to
 * read_reply(), and leaves the socket open for the next call. The state they share is socket_,
 * where -1 means not connected; a failure on either side goes through disconnect(), which restores
 * that value. One object therefore serves one request at a time.
 */
#include "bench/support/one_write_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace market::bench {
namespace {

constexpr std::size_t READ_CHUNK = 64 * 1024;

std::string lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The value of header `name` (lowercase) in a reply head, or nothing.
std::optional<std::string> header_value(const std::string& head, const std::string& name) {
  const std::string lower = lowercase(head);
  // The leading line break anchors the match to the start of a header line, so a name that merely
  // ends in `name` or appears inside a value is not taken.
  const std::size_t at = lower.find("\r\n" + name + ":");
  if (at == std::string::npos) return std::nullopt;
  // Steps over the line break, the name and the colon: for "content-length" (14 characters) the
  // value begins at at + 17, before spaces are skipped.
  std::size_t begin = at + 2 + name.size() + 1;
  while (begin < head.size() && head[begin] == ' ') ++begin;
  // Cut from `head`, not `lower`, so the value keeps its case. The last header has no line break
  // after it; the count is then huge and substr stops at the end.
  return head.substr(begin, head.find("\r\n", begin) - begin);
}

}  // namespace

OneWriteClient::~OneWriteClient() {
  disconnect();
}

std::optional<OneWriteClient::Reply> OneWriteClient::post(const std::string& path,
                                                          const std::string& headers,
                                                          const std::string& body) {
  const std::string request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers +
                              "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  // A kept-alive connection the server has since closed fails at the first write or read;
  // the request is then sent once more on a new connection.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // A socket left open by an earlier post is reused; failing to connect ends the call without a
    // second attempt.
    if (socket_ < 0 && !connect()) return std::nullopt;
    if (send_all(request)) {
      if (auto reply = read_reply()) return reply;
    }
    disconnect();
  }
  return std::nullopt;
}

bool OneWriteClient::connect() {
  socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (socket_ < 0) return false;
  const int yes = 1;
  ::setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  // A sale waiting for the writer's turn may take long; it is measured, not dropped.
  const timeval patience{60, 0};
  ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port_));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    disconnect();
    return false;
  }
  return true;
}

void OneWriteClient::disconnect() {
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
}

bool OneWriteClient::send_all(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a closed
    // connection into an error return instead of a SIGPIPE that would end the process.
    const ssize_t n = ::send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<OneWriteClient::Reply> OneWriteClient::read_reply() {
  std::string received;
  std::size_t head_end = std::string::npos;
  std::size_t total = 0;
  while (head_end == std::string::npos || received.size() < total) {
    const std::size_t had = received.size();
    received.resize(had + READ_CHUNK);
    const ssize_t n = ::recv(socket_, received.data() + had, READ_CHUNK, 0);
    if (n <= 0) return std::nullopt;
    received.resize(had + static_cast<std::size_t>(n));
    if (head_end != std::string::npos) continue;
    head_end = received.find("\r\n\r\n");
    if (head_end == std::string::npos) continue;
    const std::string head = received.substr(0, head_end);
    const auto length = header_value(head, "content-length");
    // `total` counts the head, its four-byte terminator and the body: a head of 120 bytes with
    // length 300 gives 424. Without the header the body counts as empty.
    total = head_end + 4 + (length ? std::strtoull(length->c_str(), nullptr, 10) : 0);
  }
  const std::string head = received.substr(0, head_end);
  Reply reply;
  // In "HTTP/1.1 200 OK" the first space is at 8, so atoi starts at 9 and stops after 200.
  reply.status = std::atoi(head.c_str() + head.find(' ') + 1);
  reply.body = received.substr(head_end + 4, total - head_end - 4);
  if (lowercase(header_value(head, "connection").value_or("")) == "close") disconnect();
  return reply;
}

}  // namespace market::bench
