// The launcher program with a display: its window opens on the start page, and closing it ends
// the program in order.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "market/core/atomic_file.hpp"
#include "market/core/crash.hpp"
#include "market/launcher/port_probe.hpp"
#include "tests/kasa/support/display.hpp"
#include "tests/kasa/support/loopback.hpp"
#include "tests/kasa/support/processes.hpp"
#include "tests/support/temp_dir.hpp"

namespace market::launcher {
namespace {

using testing::TempDir;

bool eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string text_of(const std::filesystem::path& file) {
  std::error_code ec;
  return std::filesystem::exists(file, ec) ? core::read_file(file) : "";
}

TEST(LauncherWindow, ClosingTheMainWindowEndsTheProgramInOrderWithTheMarkerDeleted) {
  if (!testing::window_system_ready()) GTEST_SKIP() << "no display";
  TempDir home;
  const auto data = home.path() / "veri";
  const int port = testing::free_port_range(1);
  std::map<std::string, std::string> env = {
      {"HOME", home.str()},
      {"PATH", std::getenv("PATH")},
      {"DISPLAY", std::getenv("DISPLAY")},
      {"NO_AT_BRIDGE", "1"},
      {"MARKET_DATA_DIR", data.string()},
      {"PORT", std::to_string(port)},
  };
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) env[name] = value;
  }
  testing::Child kasa({MARKET_KASA_BINARY}, env);
  const auto log = data / "logs" / "market.log";
  ASSERT_TRUE(eventually([&] {
    return text_of(log).find("INFO market.kasa: arayüz yüklendi: " + server_address(port)) !=
           std::string::npos;
  })) << text_of(log);
  EXPECT_TRUE(std::filesystem::exists(data / "calisiyor.json"));

  ASSERT_TRUE(testing::close_window_titled("Tavilor Vododa"));
  const int status = kasa.wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), EXIT_SUCCESS);
  EXPECT_FALSE(std::filesystem::exists(data / "calisiyor.json"));
  EXPECT_TRUE(core::CrashReports(data).pending().empty());
  EXPECT_FALSE(testing::port_in_use(port));
}

}  // namespace
}  // namespace market::launcher
