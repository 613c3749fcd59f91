/*
 * Picks a loopback port by scanning upward and probing each candidate in two stages. A bare
 * non-blocking connect tells whether anything listens, and only then does an HTTP request tell the
 * program's own server from a stranger. The scan ends at the first port that is free or already
 * served by the program. A result is a snapshot and reserves nothing, since the probe's socket is
 * closed before the caller sees it.
 */
#include "market/launcher/port_probe.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "market/core/text/json_object.hpp"

namespace market::launcher {
namespace {

constexpr int HIGHEST_PORT = 65535;

// Owns one descriptor, so each return path of accepts_connections closes it. Copying is off
// because two owners would close the same number twice.
class Socket {
 public:
  Socket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "socket");
  }
  ~Socket() { ::close(fd_); }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Waits for a pending connect to end. The time left is computed again on each pass, so a signal
// that interrupts poll does not lengthen the wait. The clamp to 0 matters because poll takes a
// negative time-out as no limit.
bool wait_writable(int fd, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd entry{fd, POLLOUT, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(std::max<long>(left.count(), 0)));
    if (ready >= 0) return ready > 0;
    if (errno != EINTR) return false;
  }
}

bool accepts_connections(int port) {
  Socket socket;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    return true;
  }
  if (errno != EINPROGRESS || !wait_writable(socket.fd(), CONNECT_TIMEOUT)) return false;
  // Writable means only that the attempt has ended. SO_ERROR tells how: 0 for a connection,
  // ECONNREFUSED for a closed port.
  int error = 0;
  socklen_t length = sizeof error;
  ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length);
  return error == 0;
}

// Whatever holds the port may answer anything, nested however deep.
bool is_own_health_reply(const std::string& body) {
  const nlohmann::json reply = core::read_json_object(body).value;
  if (!reply.is_object() || !reply.contains("version")) return false;
  const auto mode = reply.find("mode");
  return mode != reply.end() && *mode == "local";
}

bool answers_as_own_instance(int port) {
  httplib::Client client("127.0.0.1", port);
  client.set_keep_alive(false);
  client.set_connection_timeout(HEALTH_TIMEOUT);
  client.set_read_timeout(HEALTH_TIMEOUT);
  client.set_write_timeout(HEALTH_TIMEOUT);
  const auto reply = client.Get("/api/health");
  return reply && is_own_health_reply(reply->body);
}

}  // namespace

std::string_view port_state_name(PortState state) {
  switch (state) {
    case PortState::bos:
      return "bos";
    case PortState::bizim:
      return "bizim";
    case PortState::baskasi:
      break;
  }
  return "baskasi";
}

PortState probe_port(int port) {
  if (!accepts_connections(port)) return PortState::bos;
  return answers_as_own_instance(port) ? PortState::bizim : PortState::baskasi;
}

PortChoice choose_port(int first_port) {
  // From 65530 the scan covers six ports, 65530 to 65535, and then gives up.
  for (int port = first_port; port < first_port + PORT_SCAN && port <= HIGHEST_PORT; ++port) {
    // Numbers below 1 are skipped but still use up the scan: from -5 it ends at 34.
    if (port < 1) continue;
    const PortState state = probe_port(port);
    if (state != PortState::baskasi) return {port, state};
  }
  throw std::runtime_error("Boş port bulunamadı");
}

std::string server_address(int port) {
  return "http://127.0.0.1:" + std::to_string(port) + "/";
}

}  // namespace market::launcher
