/*
 * Runs a function in a forked child joined to the test by two pipes, one for each direction. Each
 * process closes the pipe ends it does not use, since a read reports the end only once no writer
 * is left. The parent releases the child with one byte, reads its lines back and collects its exit
 * status; destruction kills a child not yet reaped.
 */
#include "tests/support/forked_child.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace market::test {
namespace {

constexpr int SILENCE_MS = 120 * 1000;
constexpr int BODY_THREW = 125;

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

bool ChildChannel::wait_for_go() {
  char byte = 0;
  return ::read(from_parent_, &byte, 1) == 1;
}

void ChildChannel::tell(const std::string& line) {
  const std::string text = line + '\n';
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(to_parent_, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

ForkedChild::ForkedChild(std::function<int(ChildChannel&)> body) {
  int down[2];
  int up[2];
  if (::pipe(down) != 0) throw std::runtime_error("pipe failed");
  if (::pipe(up) != 0) {
    ::close(down[0]);
    ::close(down[1]);
    throw std::runtime_error("pipe failed");
  }
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::close(down[1]);
    ::close(up[0]);
    ChildChannel channel(down[0], up[1]);
    // Stays 125 when the body throws, so the exception ends here instead of unwinding into the
    // child's copy of the test runner.
    int status = BODY_THREW;
    try {
      status = body(channel);
    } catch (...) {
    }
    ::_exit(status);
  }
  ::close(down[0]);
  ::close(up[1]);
  to_child_ = down[1];
  from_child_ = up[0];
}

ForkedChild::~ForkedChild() {
  if (!reaped_) kill();
  close_fd(to_child_);
  close_fd(from_child_);
}

void ForkedChild::go() {
  const char byte = 'g';
  if (::write(to_child_, &byte, 1) != 1) throw std::runtime_error("the child is gone");
}

std::string ForkedChild::next_line() {
  // One read may bring several lines or part of one: from a, a line break and b, this returns a
  // and keeps b until its own line break arrives. The time limit starts anew with each read.
  while (true) {
    if (const auto end = unread_.find('\n'); end != std::string::npos) {
      std::string line = unread_.substr(0, end);
      unread_.erase(0, end + 1);
      return line;
    }
    pollfd watched{from_child_, POLLIN, 0};
    if (::poll(&watched, 1, SILENCE_MS) <= 0) return "";
    char buffer[256];
    const ssize_t n = ::read(from_child_, buffer, sizeof buffer);
    if (n <= 0) return "";
    unread_.append(buffer, static_cast<std::size_t>(n));
  }
}

// A body that waits for go must get it first: the parent's end of the pipe stays open here, so the
// child would block and this call with it.
int ForkedChild::wait() {
  int status = 0;
  pid_t ended = -1;
  do {
    ended = ::waitpid(pid_, &status, 0);
  } while (ended < 0 && errno == EINTR);
  // Set even when waitpid fails, so that the destructor does not signal a process id that may no
  // longer be this child's.
  reaped_ = true;
  if (ended < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ForkedChild::kill() {
  ::kill(pid_, SIGKILL);
  wait();
}

}  // namespace market::test
