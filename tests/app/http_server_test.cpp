/*
 * Checks binding, stopping and restarting of the HTTP server on real local sockets, with a fresh
 * data directory and application for each test.
 */
#include "market/app/http_server.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "market/db/database.hpp"
#include "tests/support/temp_dir.hpp"

namespace market::app {
namespace {

class HttpServerTest : public ::testing::Test {
 protected:
  test::TempDir data;
  std::unique_ptr<App> app;

  void SetUp() override {
    install_settings(load_settings({{"MARKET_DATA_DIR", data.str()}}));
    // Closes whatever database is still open before the application is built on the new directory.
    db::close_database();
    app = build_application(settings());
  }
  void TearDown() override { db::close_database(); }
};

TEST_F(HttpServerTest, ARestartBindsThePortAtOnceAfterServedConnections) {
  int port = 0;
  {
    HttpServer first(*app);
    // Port 0 lets the system pick a free port, and bind returns the one it picked.
    port = first.bind("127.0.0.1", 0);
    // run() blocks until stop(), so it needs its own thread.
    std::thread serving([&] { first.run(); });
    while (!first.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    httplib::Client client("127.0.0.1", port);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(client.Get("/api/health"));
    first.stop();
    serving.join();
  }
  // Connections just closed can linger in the TCP stack and must not block the same port.
  HttpServer second(*app);
  EXPECT_EQ(second.bind("127.0.0.1", port), port);
}

TEST_F(HttpServerTest, AStopBeforeRunMakesRunServeNothing) {
  HttpServer server(*app);
  server.bind("127.0.0.1", 0);
  server.stop();
  std::thread serving([&] { server.run(); });
  serving.join();  // returns instead of serving forever
  EXPECT_FALSE(server.is_running());
}

}  // namespace
}  // namespace market::app
