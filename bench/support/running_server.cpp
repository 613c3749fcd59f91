/*
 * Runs the application inside the benchmark process, with a background thread serving it. The
 * constructor installs the settings before building the app from them, and returns only once the
 * server reports that it is running. The destructor stops and joins the thread before closing the
 * database and deleting its folder.
 */
#include "bench/support/running_server.hpp"

#include <chrono>
#include <cstdlib>

#include "market/config.hpp"
#include "market/db/database.hpp"

namespace market::bench {

std::filesystem::path fresh_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "market-bench-XXXXXX").string();
  return mkdtemp(pattern.data());
}

RunningServer::RunningServer() : folder_(fresh_folder()) {
  install_settings(load_settings({{"MARKET_DATA_DIR", folder_.string()}}));
  db::close_database();
  app_ = app::build_application(settings());
  server_ = std::make_unique<app::HttpServer>(*app_);
  // Port 0 lets the kernel pick a free port, which bind returns.
  port_ = server_->bind("127.0.0.1", 0);
  thread_ = std::thread([this] { server_->run(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

RunningServer::~RunningServer() {
  server_->stop();
  thread_.join();
  db::close_database();
  std::filesystem::remove_all(folder_);
}

}  // namespace market::bench
