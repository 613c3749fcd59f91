/*
 * Runs the application's server inside the test process and checks its whole life: it starts with
 * the object, answers on its port, and is gone with its thread once the object is destroyed. The
 * last test takes the port away beforehand and follows the resulting error into the log and the
 * crash reports.
 */
#include "market/launcher/local_server.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "market/core/crash.hpp"
#include "market/launcher/readiness.hpp"
#include "tests/kasa/support/log_capture.hpp"
#include "tests/kasa/support/loopback.hpp"
#include "tests/support/temp_dir.hpp"

namespace market::launcher {
namespace {

using test::TempDir;

Settings local_settings(const TempDir& data) {
  return load_settings({{"MARKET_MODE", "local"}, {"MARKET_DATA_DIR", data.str()}});
}

// Reads the thread names that Linux gives for this process, one directory per thread. A thread
// that ends during the walk just fails to open or read and is passed over.
bool has_thread_named(const std::string& name) {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    if (std::getline(comm, line) && line == name) return true;
  }
  return false;
}

TEST(ServerThread, ServesTheApplicationOnThePortFromItsServerThreadUntilItGoesAway) {
  TempDir data;
  const int port = test::free_port_range(1);
  {
    LocalServer server(local_settings(data), port);
    EXPECT_TRUE(wait_until_ready(port));
    EXPECT_TRUE(has_thread_named("server"));
  }
  EXPECT_FALSE(test::port_in_use(port));
  EXPECT_FALSE(has_thread_named("server"));
}

TEST(ServerThread, EndingItAtOnceAfterTheStartStillStopsTheThread) {
  TempDir data;
  const int port = test::free_port_range(1);
  // The object dies at the end of each round without waiting for readiness, so the stop can arrive
  // while the server is still starting. Reusing one port also requires each round to release it.
  for (int i = 0; i < 5; ++i) LocalServer server(local_settings(data), port);
  EXPECT_FALSE(test::port_in_use(port));
}

TEST(ServerThread, APortItCannotBindIsLoggedAsACrashedServerAndRecorded) {
  TempDir data;
  // Must be in place before the server starts, since the failure happens on the server's thread
  // soon after.
  core::install_crash_reports(data.path());
  test::LogCapture log;
  const int port = test::free_port_range(1);
  test::ForeignProgram holder(port, test::Answer::http_page);
  { LocalServer server(local_settings(data), port); }
  EXPECT_NE(log.text().find("error yerel sunucu çöktü\n"), std::string::npos);
  EXPECT_NE(log.text().find("error yakalanmamış hata\n"), std::string::npos);
  const auto found = core::crash_reports()->pending();
  // Comes after the reports are fetched, but before the first assertion that can end the test, so
  // the recorder is never left installed for later tests.
  core::uninstall_crash_reports();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].report["kind"], "cokme");
  EXPECT_EQ(found[0].report["message"],
            "std::runtime_error: adres dinlenemiyor: 127.0.0.1:" + std::to_string(port));
}

}  // namespace
}  // namespace market::launcher
