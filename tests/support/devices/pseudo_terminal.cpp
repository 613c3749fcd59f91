/*
 * Plays a serial device through a pseudo-terminal pair. Bytes written to the master descriptor
 * become input on the device side, and receive collects what was written there. The waiting and
 * settings calls look through the fixture's own device descriptor, which shares its queue and
 * termios state with any other opening of the same path, and they consume nothing.
 */
#include "tests/support/devices/pseudo_terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

namespace market::test {
namespace {

using Clock = std::chrono::steady_clock;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("pseudo-terminal: ") + what);
}

// Asks the kernel how many bytes wait unread, without taking them.
int queued_input(int fd) {
  int count = 0;
  check(::ioctl(fd, FIONREAD, &count) == 0, "FIONREAD");
  return count;
}

}  // namespace

PseudoTerminal::PseudoTerminal() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  check(master_ >= 0, "posix_openpt");
  // The device side can be opened only once it is granted and unlocked, so this precedes the open
  // below.
  check(::grantpt(master_) == 0 && ::unlockpt(master_) == 0, "grantpt/unlockpt");
  device_path_ = ::ptsname(master_);
  device_ = ::open(device_path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  check(device_ >= 0, "open device side");
  termios mode{};
  check(::tcgetattr(device_, &mode) == 0, "tcgetattr");
  ::cfmakeraw(&mode);
  check(::tcsetattr(device_, TCSANOW, &mode) == 0, "tcsetattr");
}

PseudoTerminal::~PseudoTerminal() {
  ::close(device_);
  // hang_up leaves -1 here, which keeps a descriptor number from being closed twice.
  if (master_ >= 0) ::close(master_);
}

void PseudoTerminal::hang_up() {
  ::close(master_);
  master_ = -1;
}

void PseudoTerminal::send(std::string_view bytes) {
  // A write may take just part of the bytes; the rest goes out in further rounds.
  while (!bytes.empty()) {
    const ssize_t sent = ::write(master_, bytes.data(), bytes.size());
    check(sent > 0, "write");
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

std::string PseudoTerminal::receive(std::size_t count, std::chrono::milliseconds timeout) {
  // One deadline covers the whole call, so bytes trickling in do not extend it.
  const auto deadline = Clock::now() + timeout;
  std::string received;
  while (received.size() < count) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd watch{master_, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&watch, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[256];
    // Reads no more than is still wanted: for a count of 300 at most 256 bytes and then the
    // remainder, leaving any surplus queued for the next call.
    const ssize_t got = ::read(master_, buffer, std::min(sizeof buffer, count - received.size()));
    if (got <= 0) break;
    received.append(buffer, static_cast<std::size_t>(got));
  }
  return received;
}

bool PseudoTerminal::wait_input_pending(std::chrono::milliseconds timeout) {
  pollfd watch{device_, POLLIN, 0};
  return ::poll(&watch, 1, static_cast<int>(timeout.count())) > 0;
}

bool PseudoTerminal::wait_input_drained(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // poll can report arriving input but not an emptied queue, hence the check each millisecond. The
  // queue is looked at before the clock, so an empty one succeeds even with a zero timeout.
  while (queued_input(device_) > 0) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

PseudoTerminal::LineSettings PseudoTerminal::line_settings() const {
  termios mode{};
  check(::tcgetattr(device_, &mode) == 0, "tcgetattr");
  // Raw here means that line editing, echo, signal keys, output processing, CR translation and
  // XON/XOFF are off together; one flag left on makes the result false.
  const bool raw = (mode.c_lflag & (ICANON | ECHO | ISIG)) == 0 && (mode.c_oflag & OPOST) == 0 &&
                   (mode.c_iflag & (ICRNL | IXON | IXOFF)) == 0;
  const bool eight_n_one = (mode.c_cflag & CSIZE) == CS8 && (mode.c_cflag & (PARENB | CSTOPB)) == 0;
  const bool no_flow = (mode.c_cflag & CRTSCTS) == 0;
  return {static_cast<unsigned long>(::cfgetispeed(&mode)), raw && eight_n_one && no_flow};
}

}  // namespace market::test
