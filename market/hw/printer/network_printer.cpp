/*
 * Connects to a network printer and streams receipt bytes to it over a non-blocking socket.
 * send_to_network resolves the host and walks its addresses; connect_within and send_all do the
 * work on each socket and share writable_within, a poll, for the moments when the kernel is not
 * ready. A failed connect is kept as an errno value, and the last one becomes the message if no
 * address accepts. A failure while sending throws at once.
 */
#include "market/hw/printer/network_printer.hpp"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "market/hw/printer/printer_error.hpp"

namespace market::hw {
namespace {

struct AddressesDeleter {
  void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

// Sole owner of the descriptor: it is closed on return, on a throw and on `continue` in the
// address loop. Copying is deleted because two owners would close the same number twice.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Waits until `fd` can take bytes; false when `timeout` passes first.
bool writable_within(int fd, std::chrono::milliseconds timeout) {
  pollfd entry{fd, POLLOUT, 0};
  int ready;
  do {
    ready = ::poll(&entry, 1, static_cast<int>(timeout.count()));
  } while (ready < 0 && errno == EINTR);
  // A socket in error also counts as ready here; the getsockopt or send that follows picks up the
  // actual error.
  return ready > 0;
}

std::string reason(int error) {
  switch (error) {
    case ECONNREFUSED:
      return "bağlantıyı reddetti";
    case ETIMEDOUT:
      return "yanıt vermedi (zaman aşımı)";
    case EHOSTUNREACH:
    case ENETUNREACH:
      return "ağda bulunamadı";
    case ECONNRESET:
    case EPIPE:
      return "bağlantıyı kapattı";
    default: {
      const char* name = strerrorname_np(error);
      return std::string("bağlantı hatası (") + (name ? name : std::to_string(error)) + ")";
    }
  }
}

// 0 once connected, else the errno of the failure (ETIMEDOUT when `timeout` passed).
int connect_within(int fd, const addrinfo& address, std::chrono::milliseconds timeout) {
  if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0) return 0;
  // EINPROGRESS is the normal answer of a non-blocking connect. The outcome is known once the
  // socket becomes writable, and SO_ERROR then holds it, 0 meaning connected.
  if (errno != EINPROGRESS) return errno;
  if (!writable_within(fd, timeout)) return ETIMEDOUT;
  int error = 0;
  socklen_t size = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
  return error;
}

void send_all(int fd, std::string_view bytes, std::chrono::milliseconds timeout,
              const std::string& where) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a connection closed by the printer into EPIPE; without it SIGPIPE could
    // end the whole process. send may take only part of the bytes, so the loop goes on with the
    // rest.
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The full `timeout` applies to each wait, not to the whole stream, so a slow printer that
      // keeps taking bytes is not cut off.
      if (!writable_within(fd, timeout)) {
        throw PrinterError(where + " fişi zamanında almadı (zaman aşımı)");
      }
    } else {
      throw PrinterError(where + " " + reason(sent < 0 ? errno : EPIPE));
    }
  }
}

}  // namespace

void send_to_network(const std::string& host, int port, std::string_view bytes,
                     std::chrono::milliseconds timeout) {
  if (host.empty()) throw PrinterError("Ağ yazıcısının adresi girilmemiş");
  const std::string where = host + ":" + std::to_string(port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
    throw PrinterError(where + " adresi bulunamadı");
  }
  const std::unique_ptr<addrinfo, AddressesDeleter> addresses(found);

  int last_error = EHOSTUNREACH;
  for (const addrinfo* address = addresses.get(); address; address = address->ai_next) {
    Socket socket(::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                           address->ai_protocol));
    if (socket.fd() < 0) {
      last_error = errno;
      continue;
    }
    last_error = connect_within(socket.fd(), *address, timeout);
    if (last_error != 0) continue;
    // Only connecting moves on to the next address. Once bytes may have gone out, a failure
    // throws, as a second attempt could print part of the receipt again.
    send_all(socket.fd(), bytes, timeout, where);
    return;
  }
  throw PrinterError(where + " " + reason(last_error));
}

}  // namespace market::hw
