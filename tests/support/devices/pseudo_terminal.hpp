#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace market::test {

// A pseudo-terminal pair standing in for a serial device: the test plays the device on the
// master side, the code under test opens `device_path()` like any serial port. The pair
// starts in raw mode, and the fixture keeps a descriptor of the device side open for its
// whole life, so the device's settings and input queue persist between the opens of the
// code under test. Used by one test thread (the master side may be driven from another).
class PseudoTerminal {
 public:
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  const std::string& device_path() const { return device_path_; }

  // Bytes the device sends to the computer.
  void send(std::string_view bytes);

  // What the computer sent to the device: waits until `count` bytes have come or `timeout`
  // has passed and returns what came.
  std::string receive(std::size_t count, std::chrono::milliseconds timeout);

  // Waits until the device side holds unread input, or until it holds none (the code under
  // test has read or discarded it). Returns whether that happened within `timeout`.
  bool wait_input_pending(std::chrono::milliseconds timeout);
  bool wait_input_drained(std::chrono::milliseconds timeout);

  // The device goes away, as when a USB cable is pulled: the master side closes.
  void hang_up();

  // The device side's current line settings, as the code under test left them.
  struct LineSettings {
    unsigned long speed;  // termios speed code (B9600, ...)
    bool raw_8n1_no_flow;
  };
  LineSettings line_settings() const;

 private:
  int master_ = -1;
  int device_ = -1;
  std::string device_path_;
};

}  // namespace market::test
