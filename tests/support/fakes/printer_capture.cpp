/*
 * Collects what clients send to a loopback port, one job per connection. A single thread accepts a
 * connection, reads it to its end and queues the bytes under the mutex, where next_job picks them
 * up in order of arrival. Its blocking waits also watch a pipe, through which the destructor ends
 * them.
 */
#include "tests/support/fakes/printer_capture.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace market::test {
namespace {

// With port 0 the kernel picks a free port; getsockname then writes the real one into address,
// which is where callers read it.
int bound_socket(int port, sockaddr_in& address) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("no socket");
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot bind 127.0.0.1:" + std::to_string(port));
  }
  return fd;
}

// Waits for `fd` or the stop pipe; false when told to stop.
bool wait_readable(int fd, int stop) {
  pollfd entries[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
  while (::poll(entries, 2, -1) < 0) {
    if (errno != EINTR) return false;
  }
  // Stopping wins even when fd is readable too.
  return entries[1].revents == 0;
}

}  // namespace

PrinterCapture::PrinterCapture(int port, bool reads) {
  sockaddr_in address;
  listener_ = bound_socket(port, address);
  port_ = ntohs(address.sin_port);
  if (::listen(listener_, 16) != 0 || ::pipe2(stop_pipe_, O_CLOEXEC) != 0) {
    ::close(listener_);
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port_));
  }
  // Started last, as the thread uses the listener and the pipe at once. Without it the kernel
  // still completes connections up to the backlog.
  if (reads) serving_ = std::thread([this] { serve(); });
}

PrinterCapture::~PrinterCapture() {
  // The byte is never read, so the pipe stays readable and ends the wait for a connection as well
  // as the one inside read_to_end.
  const char stop = 1;
  (void)!::write(stop_pipe_[1], &stop, 1);
  if (serving_.joinable()) serving_.join();
  ::close(listener_);
  ::close(stop_pipe_[0]);
  ::close(stop_pipe_[1]);
}

std::optional<std::string> PrinterCapture::next_job(std::chrono::milliseconds patience) {
  std::unique_lock lock(mutex_);
  // The condition is tested before waiting, so a job already queued is returned at once, even with
  // no patience.
  if (!arrived_.wait_for(lock, patience, [this] { return !jobs_.empty(); })) return std::nullopt;
  std::string job = std::move(jobs_.front());
  jobs_.pop_front();
  return job;
}

void PrinterCapture::serve() {
  while (wait_readable(listener_, stop_pipe_[0])) {
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    std::string bytes;
    const bool ended = read_to_end(connection, bytes);
    ::close(connection);
    // Told to stop in mid-job, the thread drops the partial bytes instead of queueing them.
    if (!ended) return;
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(bytes));
    }
    arrived_.notify_all();
  }
}

bool PrinterCapture::read_to_end(int connection, std::string& bytes) {
  char buffer[65536];
  while (wait_readable(connection, stop_pipe_[0])) {
    const ssize_t got = ::read(connection, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return true;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return false;
}

int closed_port() {
  sockaddr_in address;
  const int fd = bound_socket(0, address);
  ::close(fd);
  return ntohs(address.sin_port);
}

}  // namespace market::test
