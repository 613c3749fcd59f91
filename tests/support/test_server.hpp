#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <httplib.h>

#include "market/app/app.hpp"
#include "market/app/server/http_server.hpp"
#include "market/config.hpp"
#include "tests/support/temp_dir.hpp"

namespace market::test {

// The real application on an ephemeral loopback port, with its own data folder, serving on a
// background thread until the object goes away. `env` is the environment the settings are
// read from (MARKET_DATA_DIR defaults to the temporary folder); `extra_routes` may register
// test-only endpoints before serving starts.
class TestServer {
 public:
  explicit TestServer(Environment env = {},
                      std::function<void(http::Router&)> extra_routes = nullptr);
  ~TestServer();

  int port() const { return port_; }
  const TempDir& data_dir() const { return data_dir_; }
  const Settings& settings() const { return app_->settings(); }
  // Every route the server serves, in registration order.
  const std::vector<http::Route>& routes() const { return app_->router().routes(); }

  // A client of this server (keep-alive off, 5 s time-outs).
  std::unique_ptr<httplib::Client> client() const;

 private:
  TempDir data_dir_;
  std::unique_ptr<app::App> app_;
  std::unique_ptr<app::HttpServer> server_;
  std::thread serving_;
  std::atomic<bool> started_ = false;
  std::exception_ptr start_failure_;
  int port_ = 0;
};

}  // namespace market::test
