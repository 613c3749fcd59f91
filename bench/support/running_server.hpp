#pragma once

#include <filesystem>
#include <memory>
#include <thread>

#include "market/app/app.hpp"
#include "market/app/server/http_server.hpp"

namespace market::bench {

// A new empty folder under the temporary directory.
std::filesystem::path fresh_folder();

// The application in local mode on a fresh data folder, served on an ephemeral loopback port
// by a background thread until the object goes away.
class RunningServer {
 public:
  RunningServer();
  ~RunningServer();
  int port() const { return port_; }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<app::App> app_;
  std::unique_ptr<app::HttpServer> server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace market::bench
