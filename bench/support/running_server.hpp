#pragma once

#include <filesystem>
#include <memory>
#include <thread>

#include "market/app/app.hpp"
#include "market/app/http_server.hpp"
#include "market/config.hpp"

namespace market::bench {

// A new empty folder under the system's temporary folder; the caller removes it.
std::filesystem::path fresh_folder();

// The application in this process on an ephemeral loopback port, over a data folder of its
// own (removed at the end), with the settings of `env` (MARKET_DATA_DIR defaults to that
// folder). The process-wide settings and database follow it while it lives.
class RunningServer {
 public:
  explicit RunningServer(Environment env = {});
  ~RunningServer();
  RunningServer(const RunningServer&) = delete;
  RunningServer& operator=(const RunningServer&) = delete;

  int port() const { return port_; }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<app::App> app_;
  std::unique_ptr<app::HttpServer> server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace market::bench
