#pragma once

#include <httplib.h>

#include <filesystem>
#include <memory>

#include "tests/kasa/support/processes.hpp"
#include "tests/support/temp_dir.hpp"

namespace market::test {

// The market-server program in local mode on a data folder and port of its own, which stay
// the same when it is killed and started again.
class ShopProcess {
 public:
  ShopProcess();

  // Starts the program and waits (up to two minutes) until it answers /api/health; a test
  // failure when it does not.
  void start();
  // Ends it at once, as a power cut would.
  void kill();

  // A client of its API with generous time-outs, not kept alive between requests.
  std::unique_ptr<httplib::Client> client() const;
  std::filesystem::path database_file() const { return data_.path() / "market.db"; }
  std::filesystem::path output_file() const { return data_.path() / "server.out"; }

 private:
  bool healthy() const;

  TempDir data_;
  int port_;
  std::unique_ptr<Child> process_;
};

}  // namespace market::test
