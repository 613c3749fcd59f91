// The launcher program with a display: its window opens on the start page, and closing it ends
// the program in order.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "market/launcher/port_probe.hpp"
#include "tests/kasa/support/display.hpp"
#include "tests/kasa/support/loopback.hpp"
#include "tests/kasa/support/observation.hpp"
#include "tests/kasa/support/processes.hpp"
#include "tests/support/temp_dir.hpp"

namespace market::launcher {
namespace {

using test::TempDir;

// Follows one complete run: start, page loaded, window closed, process ended. The closing checks
// together tell an orderly end from a crash: exit code zero, no marker, no waiting report and a
// released port.
TEST(LauncherWindow, ClosingTheMainWindowEndsTheProgramInOrderWithTheMarkerDeleted) {
  // Has to come before the environment is built, because DISPLAY may be unset without a window
  // system and a string can't be made from a null pointer.
  if (!test::window_system_ready()) GTEST_SKIP() << "no display";
  TempDir home;
  const auto data = home.path() / "veri";
  const int port = test::free_port_range(1);
  std::map<std::string, std::string> env = {
      {"HOME", home.str()},
      {"PATH", std::getenv("PATH")},
      {"DISPLAY", std::getenv("DISPLAY")},
      {"NO_AT_BRIDGE", "1"},
      {"MARKET_DATA_DIR", data.string()},
      {"PORT", std::to_string(port)},
  };
  test::pass_sanitizer_options(env);
  test::Child kasa({MARKET_KASA_BINARY}, env);
  const auto log = data / "logs" / "market.log";
  // Waits for the log line about the loaded page, not just for a window, so that closing it tests
  // a program that has finished starting. On a timeout the log so far is printed.
  ASSERT_TRUE(test::eventually([&] {
    return test::text_if_present(log).find("INFO market.kasa: arayüz yüklendi: " +
                                           server_address(port)) != std::string::npos;
  })) << test::text_if_present(log);
  EXPECT_TRUE(std::filesystem::exists(data / "calisiyor.json"));

  ASSERT_TRUE(test::close_window_titled("Tavilor Vododa"));
  // The marker, reports and port are checked only after the process has ended, since it may still
  // be cleaning up while the window disappears.
  const int status = kasa.wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), EXIT_SUCCESS);
  EXPECT_FALSE(std::filesystem::exists(data / "calisiyor.json"));
  EXPECT_TRUE(test::waiting_reports(data).empty());
  EXPECT_FALSE(test::port_in_use(port));
}

}  // namespace
}  // namespace market::launcher
