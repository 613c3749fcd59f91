/*
 * Carries one request's body from the connection to the framework and the reply back. A complete
 * request is read out of the connection's buffer, counted down until its framed size is used up. A
 * streamed one empties that buffer first, then polls and receives more into it until the client,
 * the deadline or the stop signal ends the body. The worker makes a deadline, builds the stream,
 * lets the framework process the request and then calls `finish`, which leaves the buffer at the
 * next request.
 */
#include "market/app/server/connection_stream.hpp"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace market::app {
namespace {

using Clock = Connection::Clock;
using std::chrono::milliseconds;

constexpr std::size_t RECEIVE_CHUNK = 16 * 1024;

// A negative wait, from a deadline already past, becomes 0, because poll takes a negative time as
// no limit.
int poll_ms(milliseconds wait) {
  return static_cast<int>(std::clamp<milliseconds::rep>(wait.count(), 0, 60'000));
}

// The numeric address and port of one end of `socket`, as the framework reports them.
void address_of(socket_t socket, bool remote, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  sockaddr* raw = reinterpret_cast<sockaddr*>(&address);
  if ((remote ? ::getpeername(socket, raw, &length) : ::getsockname(socket, raw, &length)) != 0)
    return;
  if (address.ss_family == AF_INET) {
    port = ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
  } else if (address.ss_family == AF_INET6) {
    port = ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
  } else {
    return;
  }
  std::array<char, NI_MAXHOST> host{};
  if (::getnameinfo(raw, length, host.data(), host.size(), nullptr, 0, NI_NUMERICHOST) == 0) {
    ip = host.data();
  }
}

}  // namespace

Clock::time_point streamed_body_deadline(const RequestFraming& framing, std::size_t payload_max) {
  // A missing length counts as the maximum. With a maximum of 1 MiB, a declared 5 MiB is cut to 1
  // MiB and gets 10 + 32 = 42 s.
  const std::uint64_t most = payload_max;
  return Clock::now() + body_time(std::min(framing.declared_body.value_or(most), most));
}

ConnectionStream::ConnectionStream(Connection& connection, const StreamTimes& times)
    : connection_(connection),
      times_(times),
      streamed_(connection.next.state == RequestFraming::State::streamed),
      left_(streamed_ ? 0 : connection.next.size) {}

bool ConnectionStream::is_readable() const {
  if (!streamed_) return left_ > 0;
  return !connection_.unread().empty() || wait_for_body();
}

bool ConnectionStream::is_writable() const {
  pollfd entry{connection_.socket(), POLLOUT, 0};
  return ::poll(&entry, 1, poll_ms(times_.write_timeout)) > 0 && (entry.revents & POLLOUT) &&
         !(entry.revents & (POLLERR | POLLHUP));
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
  std::size_t available = connection_.unread().size();
  if (!streamed_) {
    available = std::min(available, left_);
  } else if (available == 0) {
    if (!wait_for_body()) return -1;
    // The new bytes land behind the unread ones; those beyond `size` stay there for the next read.
    const ssize_t received = connection_.receive(RECEIVE_CHUNK);
    if (received <= 0) return received;
    available = static_cast<std::size_t>(received);
  }
  const std::size_t count = std::min(size, available);
  std::memcpy(ptr, connection_.unread().data(), count);
  connection_.consume(count);
  if (!streamed_) left_ -= count;
  return static_cast<ssize_t>(count);
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
  if (!is_writable()) return -1;
  // Without MSG_NOSIGNAL a client that has gone would raise SIGPIPE and end the process. Fewer
  // than `size` bytes may be taken; the count tells the caller.
  return ::send(connection_.socket(), ptr, size, MSG_NOSIGNAL);
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  address_of(connection_.socket(), true, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
  address_of(connection_.socket(), false, ip, port);
}

void ConnectionStream::finish() {
  // For a streamed request `left_` is 0, so nothing is dropped here.
  connection_.consume(left_);
  left_ = 0;
}

bool ConnectionStream::wait_for_body() const {
  const auto left = std::chrono::duration_cast<milliseconds>(times_.body_deadline - Clock::now());
  std::array<pollfd, 2> entries{pollfd{connection_.socket(), POLLIN, 0},
                                pollfd{times_.stop_signal, POLLIN, 0}};
  // poll passes over a negative descriptor.
  const int ready =
      ::poll(entries.data(), entries.size(), poll_ms(std::min(left, times_.read_timeout)));
  // An error or hang-up on the socket also counts as ready, so that the receive that follows
  // reports it. The stop signal wins even when bytes have arrived.
  return ready > 0 && entries[0].revents != 0 && entries[1].revents == 0;
}

}  // namespace market::app
