#pragma once

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace market::hw {

// A failure of a serial device, with a Turkish message fit to show the user.
struct SerialError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One open serial line in raw mode: 8 data bits, no parity, 1 stop bit, no flow control.
// Owns its descriptor and closes it on destruction. Used by one thread at a time.
class SerialPort {
 public:
  // Opens the terminal device `path` at `baud` bits per second. The path is opened as a file
  // with O_NOCTTY and O_NONBLOCK (so it neither becomes the process's controlling terminal
  // nor waits for a modem line) and refused unless it is a terminal, before anything is
  // written to it; it never reaches a shell. Throws SerialError when the path cannot be
  // opened, is no terminal, or `baud` is no standard line speed.
  SerialPort(const std::string& path, int baud);
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Discards whatever has arrived and not been read yet.
  void discard_input();

  // Sends all of `bytes`, waiting up to `timeout` for the line to take them. Throws
  // SerialError when it fails or times out.
  void write(std::string_view bytes, std::chrono::milliseconds timeout);

  // Waits until `max_bytes` have arrived or `timeout` has passed, and returns what arrived
  // (possibly nothing). Throws SerialError when the device fails.
  std::string read(std::size_t max_bytes, std::chrono::milliseconds timeout);

 private:
  std::string path_;
  int fd_ = -1;
};

struct PortInfo {
  std::string port;  // the device path, e.g. /dev/ttyUSB0
  std::string desc;  // what the system says the device is, or its name
};

// The serial ports of this computer, sorted by path: every terminal under `sys_class_tty`
// that has a device behind it, except the legacy platform placeholders of ttyS ports with no
// hardware. `desc` is the USB product name where there is one. Never throws: any failure
// gives what was found so far, or an empty list. The roots exist for tests.
std::vector<PortInfo> list_ports(const std::filesystem::path& sys_class_tty = "/sys/class/tty",
                                 const std::filesystem::path& dev = "/dev");

// {port, desc}
void to_json(nlohmann::json& out, const PortInfo& info);

}  // namespace market::hw
