/*
 * Drives a serial port through termios and poll, and lists the ports the system offers. The
 * constructor opens the device non-blocking and sets it to raw 8N1; write and read then do what
 * they can at once and use wait_for to sleep until the port is ready or a deadline passes. That
 * deadline is fixed when the call starts, so bytes trickling in do not extend it. System call
 * failures go through fail, which throws SerialError with the path and a reason. list_ports is
 * independent of any open port and reads sysfs.
 */
#include "market/hw/serial_port.hpp"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "market/core/text/ascii.hpp"

namespace market::hw {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Speed {
  int baud;
  speed_t code;
};

// The rates that can be set, each with the termios constant that cfsetispeed and cfsetospeed
// expect. A rate not listed here is refused before the port is opened.
constexpr std::array<Speed, 30> SPEEDS{{
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
}};

// The reason in words that do not depend on the process locale.
std::string reason(int error) {
  switch (error) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
      return "cihaz bulunamadı";
    case EACCES:
    case EPERM:
      return "erişim izni yok";
    case EBUSY:
      return "port kullanımda";
    case EIO:
      return "giriş/çıkış hatası";
    default: {
      // Gives the symbolic name, such as "ETIMEDOUT", or null for a number it does not know.
      const char* name = strerrorname_np(error);
      return name != nullptr ? name : "hata " + std::to_string(error);
    }
  }
}

[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
  // Reads, for example, "Port açılamadı (/dev/ttyUSB0): erişim izni yok".
  throw SerialError(what + " (" + path + "): " + reason(error));
}

int remaining_ms(Clock::time_point deadline) {
  // Rounded up so that a wait does not end a fraction of a millisecond early. The floor of 0
  // matters because poll takes a negative time as "wait for ever"; a passed deadline still gets
  // one immediate check.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

bool wait_for(int fd, short events, Clock::time_point deadline, const std::string& path) {
  while (true) {
    // An interrupted poll goes round again with only the time that is left. An error or hang-up on
    // the port also counts as ready, and the read or write that follows reports it.
    pollfd watch{fd, events, 0};
    const int ready = ::poll(&watch, 1, remaining_ms(deadline));
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) fail("Port beklenemedi", path, errno);
  }
}

std::string read_line_of(const fs::path& file) {
  std::ifstream in(file);
  // A file that cannot be opened leaves the line empty, so a missing product name is no error.
  std::string line;
  std::getline(in, line);
  return core::trim(line);
}

// The USB product name behind a tty's device, as the kernel's USB core reports it.
std::string usb_product(const fs::path& device, const std::string& subsystem) {
  fs::path interface;
  // A usb-serial tty hangs below its USB interface, while for "usb" the device link is the
  // interface itself. The product name belongs to the interface's parent:
  // ".../1-2/1-2:1.0/ttyUSB0" leads to ".../1-2/product".
  if (subsystem == "usb-serial") {
    interface = device.parent_path();
  } else if (subsystem == "usb") {
    interface = device;
  } else {
    return "";
  }
  return read_line_of(interface.parent_path() / "product");
}

}  // namespace

SerialPort::SerialPort(const std::string& path, int baud) : path_(path) {
  const auto speed =
      std::find_if(SPEEDS.begin(), SPEEDS.end(), [&](const Speed& s) { return s.baud == baud; });
  if (speed == SPEEDS.end()) throw SerialError("Desteklenmeyen hız: " + std::to_string(baud));
  // O_NOCTTY keeps the port from becoming the process's controlling terminal, O_NONBLOCK keeps
  // open from waiting for a carrier signal, and O_CLOEXEC keeps child programs from inheriting the
  // port.
  fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) fail("Port açılamadı", path, errno);
  // The destructor does not run when a constructor throws, so each failure from here on closes the
  // descriptor itself.
  if (::isatty(fd_) == 0) {
    ::close(fd_);
    throw SerialError("Port bir seri port değil (" + path + ")");
  }
  termios mode{};
  if (::tcgetattr(fd_, &mode) != 0) {
    // Saved first because close may overwrite errno.
    const int error = errno;
    ::close(fd_);
    fail("Port ayarlanamadı", path, error);
  }
  ::cfmakeraw(&mode);
  // CSIZE is a mask of several bits and must be cleared before CS8 is set. CLOCAL ignores the
  // modem control lines and CREAD enables the receiver.
  mode.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS | CSIZE);
  mode.c_cflag |= CS8 | CLOCAL | CREAD;
  // No software flow control, so XON and XOFF bytes pass as plain data.
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // With both at 0 the driver adds no waiting of its own; timing is left to poll.
  mode.c_cc[VMIN] = 0;
  mode.c_cc[VTIME] = 0;
  if (::cfsetispeed(&mode, speed->code) != 0 || ::cfsetospeed(&mode, speed->code) != 0 ||
      ::tcsetattr(fd_, TCSANOW, &mode) != 0) {
    const int error = errno;
    ::close(fd_);
    fail("Port ayarlanamadı", path, error);
  }
}

SerialPort::~SerialPort() {
  ::close(fd_);
}

void SerialPort::discard_input() {
  // Drops only bytes received but not yet read; output still waiting is kept.
  if (::tcflush(fd_, TCIFLUSH) != 0) fail("Port temizlenemedi", path_, errno);
}

void SerialPort::write(std::string_view bytes, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!bytes.empty()) {
    const ssize_t sent = ::write(fd_, bytes.data(), bytes.size());
    if (sent > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(sent));
      continue;
    }
    // EAGAIN means the output buffer is full and EINTR that a signal came; both lead to a wait and
    // another try.
    if (sent < 0 && errno != EAGAIN && errno != EINTR) fail("Porta yazılamadı", path_, errno);
    if (!wait_for(fd_, POLLOUT, deadline, path_)) {
      throw SerialError("Porta yazılamadı (" + path_ + "): zaman aşımı");
    }
  }
}

std::string SerialPort::read(std::size_t max_bytes, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::string received;
  std::array<char, 256> buffer{};
  // Ends when `max_bytes` have arrived or time runs out, so the result may be short or empty
  // without an error.
  while (received.size() < max_bytes && wait_for(fd_, POLLIN, deadline, path_)) {
    const std::size_t want = std::min(buffer.size(), max_bytes - received.size());
    const ssize_t got = ::read(fd_, buffer.data(), want);
    if (got > 0) {
      received.append(buffer.data(), static_cast<std::size_t>(got));
    } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
      // No bytes from a port that poll called ready is treated as a lost device. read sets no
      // errno in that case, so EIO stands in.
      fail("Porttan okunamadı", path_, got == 0 ? EIO : errno);
    }
  }
  return received;
}

std::vector<PortInfo> list_ports(const fs::path& sys_class_tty, const fs::path& dev) {
  std::vector<PortInfo> ports;
  try {
    std::error_code error;
    // A directory that cannot be opened gives an empty loop through `error`; an exception while
    // stepping through it ends in the catch below, which returns no ports.
    for (const auto& entry : fs::directory_iterator(sys_class_tty, error)) {
      const std::string name = entry.path().filename().string();
      const fs::path device = fs::canonical(entry.path() / "device", error);
      // Entries without a device behind them, such as virtual consoles, have no "device" link and
      // are skipped.
      if (error) continue;
      const std::string subsystem = fs::canonical(device / "subsystem", error).filename().string();
      if (error || subsystem == "platform" || !fs::exists(dev / name, error)) continue;
      const std::string product = usb_product(device, subsystem);
      // Without a USB product name the tty's own name serves as the description.
      ports.push_back({(dev / name).string(), product.empty() ? name : product});
    }
    // Ordered as text, so "/dev/ttyUSB10" comes before "/dev/ttyUSB2".
    std::sort(ports.begin(), ports.end(),
              [](const PortInfo& a, const PortInfo& b) { return a.port < b.port; });
  } catch (...) {
    return {};
  }
  return ports;
}

// Found by nlohmann::json through argument-dependent lookup, so it must stay in the namespace of
// PortInfo.
void to_json(nlohmann::json& out, const PortInfo& info) {
  out = {{"port", info.port}, {"desc", info.desc}};
}

}  // namespace market::hw
