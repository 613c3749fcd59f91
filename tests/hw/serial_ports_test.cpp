/*
 * Builds a small device tree of directories and symlinks in a temporary folder and checks which
 * serial ports the listing finds there and how it names them. Each test port is added as a tty
 * entry linked to a device directory, which in turn links to a bus. The listing gets the tree's
 * tty and dev folders as arguments, so the result doesn't depend on the machine's real ports. A
 * last test covers folders that don't exist and the listing's default folders.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "market/hw/serial_port.hpp"
#include "tests/support/temp_dir.hpp"

namespace fs = std::filesystem;
namespace hw = market::hw;
using market::test::TempDir;
using market::test::write_text;

namespace {

// A tiny copy of sysfs: /sys/class/tty/NAME/device links to the device, whose `subsystem`
// links to its bus.
struct FakeSystem {
  // Declared first because the paths below are initialised from it, and members are initialised in
  // order of declaration.
  TempDir root;
  fs::path sys = root.path() / "sys";
  fs::path tty = sys / "class/tty";
  fs::path dev = root.path() / "dev";

  FakeSystem() {
    fs::create_directories(tty);
    fs::create_directories(dev);
    for (const char* bus : {"usb", "usb-serial", "pnp", "platform"}) {
      fs::create_directories(sys / "bus" / bus);
    }
  }

  // A tty whose device lives at sys/devices/`device` on `bus`.
  void add(const std::string& name, const std::string& device, const std::string& bus,
           bool in_dev = true) {
    const fs::path target = sys / "devices" / device;
    fs::create_directories(target);
    // The bus is known only from where this link points: its last path part, such as usb-serial,
    // is the bus name.
    fs::create_directory_symlink(sys / "bus" / bus, target / "subsystem");
    fs::create_directories(tty / name);
    fs::create_directory_symlink(target, tty / name / "device");
    if (in_dev) write_text(dev / name, "");
  }
};

}  // namespace

TEST(SerialPorts, ListsDevicesWithHardwareBehindThemAndTheirUsbNames) {
  FakeSystem system;
  system.add("ttyUSB0", "usb1/1-1/1-1:1.0/ttyUSB0", "usb-serial");
  // The product name sits on the USB device, two levels above the ttyUSB0 device directory, but
  // for ttyACM0 below only one level above. The search therefore has to climb the parents, and it
  // has to drop the trailing newline.
  write_text(system.sys / "devices/usb1/1-1/product", "FT232R USB UART\n");
  system.add("ttyACM0", "usb1/2-1/2-1:1.0", "usb");
  write_text(system.sys / "devices/usb1/2-1/product", "Terazi X\n");
  system.add("ttyS0", "pnp0/00:05", "pnp");
  system.add("ttyS1", "platform/serial8250", "platform");  // placeholder without hardware
  system.add("ttyUSB9", "usb1/3-1/3-1:1.0/ttyUSB9", "usb-serial", false);  // gone from /dev
  fs::create_directories(system.tty / "tty0");                             // no device

  const auto ports = hw::list_ports(system.tty, system.dev);
  // Ordered by name, not by the order of the add calls. ttyS0 has no product file on its path, so
  // its own name serves as the description.
  const nlohmann::json expected = {
      {{"port", (system.dev / "ttyACM0").string()}, {"desc", "Terazi X"}},
      {{"port", (system.dev / "ttyS0").string()}, {"desc", "ttyS0"}},
      {{"port", (system.dev / "ttyUSB0").string()}, {"desc", "FT232R USB UART"}},
  };
  EXPECT_EQ(nlohmann::json(ports), expected);
}

TEST(SerialPorts, AnUnreadableSystemGivesAnEmptyList) {
  EXPECT_TRUE(hw::list_ports("/nonexistent/class/tty", "/nonexistent/dev").empty());
  EXPECT_NO_THROW(hw::list_ports());
}
