#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/reliability/storage_proof.hpp"
#include "tests/support/api_client.hpp"
#include "tests/support/databases.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/test_server.hpp"

namespace market::test {

// A shop computer whose SQLite database lies on the power-cut disk (power_cut_disk.hpp), set
// up through its set-up screen, with four stocked products and a credit customer. The data
// folder outlives restarts, so the owner's access token stays valid. Sales go through HTTP.
class TestDiskShop {
 public:
  TestDiskShop();
  ~TestDiskShop();

  // Stops the server and closes every connection, restores power (only what was synced
  // survives) and starts a server afresh on the surviving files.
  void restart();

  // A random sale of one to three lines, paid in cash or on credit, with the rows its
  // document must have.
  WriteRequest random_sale(std::mt19937& random) const;

  // The path of the database file itself (not its log), as SQLite opens it.
  std::string database_file() const;

  const ApiClient& api() const { return *api_; }
  const std::string& owner() const { return owner_; }

 private:
  void start();

  std::unique_ptr<ScratchDatabase> database_;
  TempDir data_dir_;
  std::unique_ptr<TestServer> server_;
  std::unique_ptr<ApiClient> api_;
  std::string owner_;
  struct Product {
    std::string id;
    std::int64_t price;
  };
  std::vector<Product> products_;
  std::string customer_;
};

}  // namespace market::test
