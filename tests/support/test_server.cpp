/*
 * Runs the application inside the test process, served from a background thread. Settings and
 * database are process-wide, so both are replaced before the application is built. The constructor
 * waits until the server reports running, or rethrows in the caller what stopped run().
 */
#include "tests/support/test_server.hpp"

#include <chrono>
#include <stdexcept>

#include "market/db/database.hpp"

namespace market::test {

TestServer::TestServer(Environment env, std::function<void(http::Router&)> extra_routes) {
  // A MARKET_DATA_DIR given by the caller wins over the temporary folder.
  env.try_emplace("MARKET_DATA_DIR", data_dir_.str());
  install_settings(load_settings(env));
  // The process-wide database follows the settings of the server under test.
  db::close_database();
  app_ = app::build_application(market::settings());
  if (extra_routes) extra_routes(app_->router());
  server_ = std::make_unique<app::HttpServer>(*app_);
  // Port 0 lets the system pick a free port, which bind returns.
  port_ = server_->bind("127.0.0.1", 0);
  serving_ = std::thread([this] {
    try {
      server_->run();
    } catch (...) {
      // Stored before started_ is set, so the waiting loop finds the exception once it sees the
      // flag.
      start_failure_ = std::current_exception();
      started_ = true;
    }
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!server_->is_running() && !started_) {
    if (std::chrono::steady_clock::now() > deadline)
      throw std::runtime_error("server did not start");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (start_failure_) {
    serving_.join();
    std::rethrow_exception(start_failure_);
  }
}

TestServer::~TestServer() {
  server_->stop();
  if (serving_.joinable()) serving_.join();
  db::close_database();
}

std::unique_ptr<httplib::Client> TestServer::client() const {
  auto c = std::make_unique<httplib::Client>("127.0.0.1", port_);
  c->set_keep_alive(false);
  c->set_connection_timeout(5);
  c->set_read_timeout(5);
  return c;
}

}  // namespace market::test
